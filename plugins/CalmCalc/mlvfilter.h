#pragma once
// Mean-of-least-variance filter: per sample, thirteen planar windows through
// the sample in a size x size x size cube of traces and samples; the window
// whose values vary least gives the output (its mean, median, trimmed mean
// or its number).

#include "calmcalcmod.h"
#include "attribprovider.h"
#include <vector>

namespace Attrib
{

class MLVFilter : public Provider
{
public:
    enum Output		{ Average=0, Median, TrimmedMean, Element };

    static void		initClass();
    static const char*	attribName()	{ return "MLVFilter"; }
    static const char*	sizeStr()	{ return "size"; }
    static const char*	sdevsStr()	{ return "sdevs"; }
    static const char*	outputStr()	{ return "output"; }
    static const char**	outputNames();
    static Provider*	createInstance(Desc&);

    bool		getInputData(const BinID&,int zintv) override;
    bool		computeData(const DataHolder&,const BinID& relpos,
				    int z0,int nrsamples,
				    int threadidx) const override;
    bool		allowParallelComputation() const override
			{ return true; }
    const BinID*	desStepout(int,int) const override
			{ return &stepout_; }
    const Interval<int>* desZSampMargin(int,int) const override
			{ return &margin_; }

    // A point of a window: index into the step-out offsets, Z offset.
    struct Point	{ int offset_; int z_; };

    // The defined values of one window with their running mean and sum of
    // squared deviations.
    struct WindowStats
    {
	std::vector<float>	vals_;
	float			mean_ = 0;
	float			m2_ = 0;

	void		reset()	{ vals_.clear(); mean_ = m2_ = 0; }
	void		add(float);
	// 0 with fewer than two values.
	float		variance() const;
    };

    static int		nrWindows()	{ return 13; }

    // The input samples of one offset for one computeData call.
    struct Series
    {
	const float*	arr_ = nullptr;
	int		off_ = 0;	// holder index of call sample 0
	int		nr_ = 0;
	float		value( int s ) const
			{ const int i = off_ + s;
			  return arr_ && i>=0 && i<nr_ ? arr_[i]
						     : mUdf(float); }
    };

protected:
			MLVFilter(Desc&);

    void		makeSubWindows();
    // The statistic of the least-variance window; its number in window.
    float		findLeastVariance(WindowStats&,
					  const std::vector<Series>&,
					  int sampleidx,int& window) const;
    float		statistic(WindowStats&) const;

    int			output_ = Average;
    int			size_ = 3;
    float		sdevs_ = 3;
    int			halfsize_ = 1;
    BinID		stepout_ = BinID(0,0);
    TypeSet<BinID>	offsets_;
    int			centre_ = 0;
    Interval<int>	margin_ = Interval<int>(0,0);
    std::vector<std::vector<Point>> windows_;
    ObjectSet<const DataHolder> holders_;
    int			dataidx_ = 0;
};

} // namespace Attrib
