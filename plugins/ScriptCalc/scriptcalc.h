#pragma once

#include "scriptcalcmod.h"
#include "attribprovider.h"
#include <memory>

class ExtProc;

namespace Attrib
{

/*!\brief An attribute computed by an external script.

  The script's description decides the inputs, outputs, sample window,
  step-out and further parameters. Each provider owns its ExtProc and so its
  own processes; they end with the provider.
*/

class mExpScriptCalc ScriptCalc : public Provider
{
public:
    static void		initClass();
    static void		updateDesc(Desc&);
    static Provider*	createInstance(Desc&);

    static const char*	attribName()	{ return "ScriptCalc"; }
    static const char*	interpFileStr()	{ return "interpfile"; }
    static const char*	exFileStr()	{ return "exfile"; }
    static const char*	zmarginStr()	{ return "zmargin"; }
    static const char*	stepoutStr()	{ return "stepout"; }
    static const char*	selectStr()	{ return "selection"; }
    static const char*	parStr()	{ return "par"; }
    static const char*	encodedParStr()	{ return "encodedpars"; }

    static BufferString	exdir_;
    static ExtProc*	dProc_;

    // The script file a setting names: "%OD_EX_DIR%" is the scripts'
    // folder, stored separators may be either kind.
    static BufferString	scriptPath(const char* setting);
    static BufferString	defaultInterpreter();
    // Ends every script process of every provider, also those busy in an
    // exchange, so that a cancelled computation can finish.
    static void		cancelAll();

			ScriptCalc(Desc&);

    bool		allowParallelComputation() const override;
    void		stopComputation() override;
    uiString		fatalError() const override;
    void		getCompNames(BufferStringSet&) const override;
    const BinID*	desStepout(int,int) const override;
    const Interval<int>* desZSampMargin(int,int) const override;
    bool		getInputData(const BinID&,int zintv) override;
    bool		computeData(const DataHolder&,const BinID& relpos,
				    int z0,int nrsamples,
				    int threadidx) const override;

    const TypeSet<BinID>& traceOffsets() const	{ return trcpos_; }
    int			centreIndex() const	{ return posidx_; }
    const BinID&	stepout() const		{ return stepout_; }
    const Interval<int>& sampleWindow() const	{ return zmargin_; }
    ExtProc*		extProc()		{ return extproc_; }
    const ExtProc*	extProc() const		{ return extproc_; }

    struct Shared;

protected:
			~ScriptCalc();
    bool		getTrcPos();

    BufferString	interp_;
    BufferString	exfile_;
    Interval<int>	zmargin_;
    BinID		stepout_;
    int			selection_ = 0;
    TypeSet<float>	par_;
    TypeSet<BinID>	trcpos_;
    int			posidx_ = 0;
    TypeSet<int>	dataidx_;
    ObjectSet<const DataHolder> inputdata_;
    ExtProc*		extproc_ = nullptr;
    std::shared_ptr<Shared> shared_;	//!< owns extproc_
    int			nrinputs_ = 1;
    int			nroutputs_ = 1;
};

} // namespace Attrib
