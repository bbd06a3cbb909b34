#pragma once
// The EFD attributes: a trace split into its empirical Fourier modes, and
// the time-frequency spectrum built from the modes' instantaneous frequency
// and amplitude.

#include "bandcalcmod.h"
#include "attribspectral.h"

class EFD;

namespace Attrib
{

/*!\brief Shared by both EFD attributes: one decomposition per provider, one
  input trace at a time, no parallel computation (the decomposition keeps
  per-call state). Only the requested samples are decomposed; undefined
  input samples count as 0. */

class mExpBandCalc EFDAttribBase : public SpectralProvider
{
public:
    static const char*	nrmodesStr()		{ return "nrmodes"; }
    // The modes one trace is split into, at most: as many as outputs.
    static int		maxNrModes()
			{ return SpectralOutputs::cMaxNrOutputs; }
    // Does nothing: no survey-dependent defaults.
    static void		updateDefaults(Desc&)	{}

protected:
			EFDAttribBase(Desc&);
			~EFDAttribBase();

    // "nrmodes", 1 to maxNrModes()
    static Param*	newNrModesParam(int def);

    bool		allowParallelComputation() const override
			{ return false; }
    const Interval<int>* desZSampMargin(int,int) const override
			{ return &sampgate_; }

    // The input samples of the call, decomposed; false without input.
    bool		decompose(const DataHolder& output,int z0,
				  int nrsamples) const;
    // The valid modes among the first nrmodes_.
    int			nrUsableModes() const;

    int			nrmodes_	= 5;
    float		step_		= 5.f;
    EFD*		efd_		= nullptr;
    Interval<int>	sampgate_;
};


class mExpBandCalc EFDModesAttrib : public EFDAttribBase
{
public:
    static void		initClass();
    static const char*	attribName()		{ return "EFDModesAttrib"; }
    static Provider*	createInstance(Desc&);
    static void		updateDesc(Desc&);

    void		getCompNames(BufferStringSet&) const override;

protected:
			EFDModesAttrib(Desc&);
    bool		computeData(const DataHolder&,const BinID& relpos,
				    int z0,int nrsamples,
				    int threadidx) const override;
};


class mExpBandCalc EFDSpectrumAttrib : public EFDAttribBase
{
public:
    static void		initClass();
    static const char*	attribName()		{ return "EFDSpectrumAttrib"; }
    static const char*	stepStr()		{ return "step"; }
    // A step leaving a frequency below Nyquist (Desc::checkValues).
    static bool		checkValues(const Desc&,uiString&);
    static Provider*	createInstance(Desc&);
    static void		updateDesc(Desc&);

    void		getCompNames(BufferStringSet&) const override;

protected:
			EFDSpectrumAttrib(Desc&);
    bool		computeData(const DataHolder&,const BinID& relpos,
				    int z0,int nrsamples,
				    int threadidx) const override;
};

} // namespace Attrib
