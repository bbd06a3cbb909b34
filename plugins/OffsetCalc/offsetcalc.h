#pragma once
// Simple AVO attributes from an intercept and a gradient volume, relative to
// the background trend gradient = slope x intercept: fluid, lithology and
// porosity factors, crossplot angle and deviation, and the AVO class.

#include "offsetcalcmod.h"
#include "attribprovider.h"

namespace Attrib
{

class OffsetCalc : public Provider
{
public:
    enum Output		{ FluidFactor=0, LithologyFactor, PorosityFactor,
			  CrossplotAngle, CrossplotDeviation, AVOClass };

    mExpOffsetCalc static void		initClass();
    mExpOffsetCalc static const char*	attribName()	{ return "OffsetCalc"; }
    mExpOffsetCalc static const char*	outputStr()	{ return "output"; }
    mExpOffsetCalc static const char*	slopeStr()	{ return "slope"; }
    mExpOffsetCalc static const char*	intercept_devStr()
						{ return "intercept_dev"; }
    mExpOffsetCalc static const char*	gradient_devStr()
						{ return "gradient_dev"; }
    mExpOffsetCalc static const char*	correlationStr()
						{ return "correlation"; }
    mExpOffsetCalc static const char*	class2Str()	{ return "class2width"; }
    mExpOffsetCalc static const char**	outputNames();

    static Provider*	createInstance(Desc&);
    static void		updateDesc(Desc&);

    bool		getInputData(const BinID&,int zintv) override;
    bool		computeData(const DataHolder&,const BinID& relpos,
				    int z0,int nrsamples,
				    int threadidx) const override;
    bool		allowParallelComputation() const override
			{ return true; }

    // The value of one output for one intercept and gradient sample.
    float		compute(float intercept,float gradient) const;

protected:
			OffsetCalc(Desc&);

    int			output_ = 0;
    float		slope_ = 1;
    float		interceptdev_ = 0;
    float		gradientdev_ = 0;
    float		correlation_ = 0;
    float		class2width_ = 0;
    float		trendangle_ = 0;
    float		sina_ = 0;
    float		cosa_ = 0;	// with the sign of the slope taken in

    const DataHolder*	intercept_ = nullptr;
    const DataHolder*	gradient_ = nullptr;
    int			interceptidx_ = 0;
    int			gradientidx_ = 0;
};

} // namespace Attrib
