#pragma once
// Tasks that measure the misties at the crossings of 2D lines, from the
// traces of a 2D seismic data set or from the picks of a 2D horizon. Every
// tie starts as "measured nothing" (quality 0), so a cancelled or failed run
// never leaves perfect-looking ties.

#include "mistiedata.h"
#include "multiid.h"
#include "paralleltask.h"
#include "ranges.h"
#include "refcount.h"

class IOObj;
class Line2DInterSectionSet;
class SeisTrc;
namespace EM { class Horizon2D; }

//! Measures one tie of misties_ per iteration
class mExpMistie MistieEstimator : public ParallelTask
{
public:
    od_int64		nrIterations() const override
			{ return misties_.size(); }
    const MistieData&	getMisties() const	{ return misties_; }

    MistieData		misties_;

protected:
			MistieEstimator()	{}
			//! For the copies of a task
			MistieEstimator( const char* nm, const MistieData& ties )
			    : ParallelTask(nm), misties_(ties)	{}
};


class mExpMistie MistieEstimatorFromSeismic : public MistieEstimator
{ mODTextTranslationClass(MistieEstimatorFromSeismic)
public:
			MistieEstimatorFromSeismic(const IOObj* seis2d,
				Line2DInterSectionSet& crossings,
				Interval<float> zgate,float maxshift,
				bool full);
			MistieEstimatorFromSeismic(
				const MistieEstimatorFromSeismic&);

    uiString		uiMessage() const override
			{ return tr("Estimating misties"); }
    uiString		uiNrDoneText() const override
			{ return tr("Intersections done"); }

protected:
    bool		doWork(od_int64,od_int64,int) override;
    bool		doFinish( bool ) override	{ return true; }

    const IOObj*	seis2d_;
    Interval<float>	zgate_;
    float		maxshift_;
    bool		full_;
};


class mExpMistie MistieEstimatorFromHorizon : public MistieEstimator
{ mODTextTranslationClass(MistieEstimatorFromHorizon)
public:
			MistieEstimatorFromHorizon(const MultiID& horizon2d,
				Line2DInterSectionSet& crossings);
			MistieEstimatorFromHorizon(
				const MistieEstimatorFromHorizon&);
			~MistieEstimatorFromHorizon();

    uiString		uiMessage() const override
			{ return tr("Estimating 2D misties"); }
    uiString		uiNrDoneText() const override
			{ return tr("Intersections done"); }

protected:
    bool		doPrepare(int) override;
    bool		doWork(od_int64,od_int64,int) override;
    bool		doFinish(bool) override;

    MultiID		horid_;
    EM::Horizon2D*	hor_ = nullptr;
    void		release();
};


namespace Mistie
{
// The ties of a crossing set, each crossing once, all "measured nothing".
mGlobal(Mistie) void addCrossingTies(const Line2DInterSectionSet&,
				     MistieData&);
// Resamples the trace with the larger sample interval onto the other's
// interval over the gate; false when that fails.
mGlobal(Mistie) bool equaliseSampling(SeisTrc& a,SeisTrc& b,
				      const Interval<float>& zgate);
// Runs the full or Z-only kernel; non-finite results become a tie that
// measured nothing.
mGlobal(Mistie) bool estimateTie(const SeisTrc& a,const SeisTrc& b,
				 float maxshift,bool full,float& z,
				 float& phase,float& amp,float& quality);
}
