#pragma once
// Inline, crossline or Z derivative of a volume by a separable 3-D filter:
// the derivative kernel along the chosen axis, the matching smoothing kernel
// along the two others (Kroon's 3-tap pair, Farid's 5- and 7-tap pairs).
// Correlations: the result is positive where values grow along the axis.

#include "deltacalcmod.h"
#include "attribprovider.h"

namespace Attrib
{

class DeltaCalc : public Provider
{
public:
    enum Operator	{ Kroon_3=0, Farid_5, Farid_7 };
    enum Output		{ Inline=0, Crossline, Z };

    mExpDeltaCalc static void	initClass();
    mExpDeltaCalc static const char* attribName()	{ return "DeltaCalc"; }
    static Provider*	createInstance(Desc&);

			~DeltaCalc();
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

    int			kernelSize() const	{ return n_; }

protected:
			DeltaCalc(Desc&);

    BinID		stepout_ = BinID(0,0);
    Interval<int>	margin_ = Interval<int>(0,0);
    TypeSet<BinID>	offsets_;
    int			centre_ = 0;
    int			output_ = Z;
    int			operator_ = Kroon_3;
    int			n_ = 0;
    float*		inlkernel_ = nullptr;
    float*		crlkernel_ = nullptr;
    float*		zkernel_ = nullptr;
    int			dataidx_ = 0;
    ObjectSet<const DataHolder> holders_;
};

} // namespace Attrib
