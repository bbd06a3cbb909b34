/*
 * Turns the fields of the estimation dialog into a chain of tasks: bend points of the chosen 2D
 * lines, their crossings, an estimator on those crossings and, with 3D included, an overlap finder
 * and a second estimator whose ties are added. Two groups, one for seismic and one for horizons,
 * check their own fields before starting a task and show their own messages, so the dialog just
 * passes on the chosen group's bool. Z values are shown in display units and divided by the Z
 * domain's user factor before the seismic estimators get them. Fields for data the survey lacks
 * stay null, and the code tests for that.
 */
#include "uilinegapestimatemainwin.h"

#include "mistie2d3d.h"
#include "mistieestimator.h"
#include "uihorinputgrp.h"
#include "uiseis2dlineselgrp.h"

#include "bendpointfinder.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "errmsg.h"
#include "ioman.h"
#include "line2dintersection.h"
#include "refcount.h"
#include "seisioobjinfo.h"
#include "survinfo.h"
#include "uibutton.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uimsg.h"
#include "uispinbox.h"
#include "uitaskrunner.h"

#include <algorithm>

namespace
{

const char* sNotFinished = "Mistie estimation was cancelled or did not finish";

// The survey's whole Z range in display units, low end first.
Interval<float> surveyZRange()
{
    // The survey range is in survey units, so a time survey of 0 to 4 s with factor 1000 gives 0
    // to 4000 ms. Taking min and max keeps start at or below stop, which clampedInto() relies on.
    const StepInterval<float> zrg = SI().zRange( false );
    const float fac = float( SI().zDomain().userFactor() );
    return Interval<float>( std::min(zrg.start,zrg.stop)*fac,
			    std::max(zrg.start,zrg.stop)*fac );
}

float clampedInto( float v, const Interval<float>& rg )
{
    // Needs rg.start <= rg.stop: 8200 in 0 to 5000 gives 5000. An undefined float is a huge number
    // and would come out as the upper end, so test for it before calling.
    return std::min( std::max(v,rg.start), rg.stop );
}

bool hasEntries( const IOObjContext& ctxt )
{
    // The managed set owns the entries it is given and deletes them on return; just the answer
    // leaves this function.
    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( ctxt, objs );
    return !objs.isEmpty();
}

uiGenInput* makeTraceStepField( uiParent* p )
{
    auto* fld = new uiGenInput( p, uiString("2D Trace Step"), IntInpSpec(100) );
    fld->setName( "2D Trace Step" );
    return fld;
}

// Refuses a trace step field that is there and not above 0.
bool traceStepOK( const uiGenInput* fld )
{
    // A null field passes, as a survey without the 3D part has no trace step to check.
    if ( !fld ) return true;
    const int step = fld->getIntValue();
    // An undefined int is a large positive number, so the test on step > 0 alone would let an
    // empty field through.
    if ( !mIsUdf(step) && step > 0 ) return true;
    uiMSG().error( uiString("The 2D Trace Step must be a positive number.") );
    return false;
}

bool run( TaskRunner& taskr, Task& task )
{
    // One message serves both a cancel and a failure, so callers return false without a message of
    // their own.
    if ( TaskRunner::execute(&taskr,task) )
	return true;
    uiMSG().error( uiString(sNotFinished) );
    return false;
}

// Bend points of the lines, then their crossings.
bool findCrossings( TaskRunner& taskr, BendPointFinder2DGeomSet& bpfinder,
		    Line2DInterSectionSet& crossings )
{
    // The order matters: the crossing finder reads the bend points this run leaves in bpfinder.
    // The caller owns bpfinder because the 3D overlap finder needs the same bend points later.
    if ( !run(taskr,bpfinder) )
	return false;
    Line2DInterSectionFinder isfinder( bpfinder.bendPoints(), crossings );
    return run( taskr, isfinder );
}

} // namespace


// --- uiLineGapEstimateBySeismic --------------------------------------------

Interval<float> uiLineGapEstimateBySeismic::defaultZGate()
{
    // The gate starts out in seconds, metres or feet and is scaled to display units below: 0.5 to
    // 1.5 s becomes 500 to 1500 ms. In a survey that ends at 1200 ms the result is then 500 to
    // 1200.
    Interval<float> gate( 0.5f, 1.5f );
    if ( !SI().zIsTime() )
	gate = SI().zInMeter() ? Interval<float>( 750.f, 2500.f )
			       : Interval<float>( 2400.f, 8200.f );
    const float fac = float( SI().zDomain().userFactor() );
    gate.start *= fac;
    gate.stop *= fac;
    const Interval<float> zrg = surveyZRange();
    return Interval<float>( clampedInto(gate.start,zrg),
			    clampedInto(gate.stop,zrg) );
}


StepInterval<int> uiLineGapEstimateBySeismic::maxShiftRange()
{
    // Whole display units; estimateMisties() divides the chosen value by the user factor, so 250
    // ms reaches the estimator as 0.25 s.
    if ( SI().zIsTime() ) return StepInterval<int>( 0, 250, 1 );
    return SI().zInMeter() ? StepInterval<int>( 0, 400, 1 )
			   : StepInterval<int>( 0, 1300, 1 );
}


int uiLineGapEstimateBySeismic::defaultMaxShift()
{
    // Must stay inside maxShiftRange() for the same Z unit: 100 of 250, 150 of 400, 300 of 1300.
    if ( SI().zIsTime() ) return 100;
    return SI().zInMeter() ? 150 : 300;
}


uiLineGapEstimateBySeismic::uiLineGapEstimateBySeismic( uiParent* p )
    : uiGroup(p,"uiGroup")
{
    // Lowest field made so far, to which the next one is attached; it stays null until a 2D or 3D
    // part exists.
    uiObject* last = nullptr;
    if ( SI().has2D() )
    {
	inp2dfld_ = new uiSeisSel( this, true, true );
	linesel_ = new OrvLib::uiSeis2DLineSelGrp( this, OD::ChooseZeroOrMore );
	linesel_->attach( alignedBelow, inp2dfld_ );
	mAttachCB( inp2dfld_->selectionDone,
		   uiLineGapEstimateBySeismic::input2DChgCB );
	last = linesel_;
    }
    // These three fields are made together, so a test on inc3dfld_ also answers for inp3dfld_ and
    // trcstepfld_.
    if ( SI().has3D() )
    {
	inc3dfld_ = new uiCheckBox( this, tr("Include 3D data") );
	inc3dfld_->setName( "Include 3D data" );
	if ( last ) inc3dfld_->attach( alignedBelow, last );
	inp3dfld_ = new uiSeisSel( this, false, true );
	inp3dfld_->attach( alignedBelow, inc3dfld_ );
	trcstepfld_ = makeTraceStepField( this );
	trcstepfld_->attach( alignedBelow, inp3dfld_ );
	mAttachCB( inc3dfld_->activated,
		   uiLineGapEstimateBySeismic::include3DChgCB );
	last = trcstepfld_;
    }

    const ZDomain::Def& zdef = SI().zDomain();
    maxshiftfld_ = new uiLabeledSpinBox( this,
	uiString("Maximum Shift ").append(zdef.uiUnitStr(true)), 0,
	"Maximum Shift" );
    // The range goes in before the value, since a spin box holds its value within its current
    // range.
    maxshiftfld_->box()->setInterval( maxShiftRange() );
    maxshiftfld_->box()->setValue( defaultMaxShift() );
    if ( last ) maxshiftfld_->attach( alignedBelow, last );

    const uiString gatelbl = uiString( "Mistie " )
	.append( uiStrings::sAnalysis() ).addSpace()
	.append( zdef.getRange() ).addSpace().append( zdef.uiUnitStr(true) );
    FloatInpIntervalSpec gatespec( defaultZGate() );
    gatespec.setName( "Z start", 0 ).setName( "Z stop", 1 );
    zgatefld_ = new uiGenInput( this, gatelbl, gatespec );
    zgatefld_->setName( "Z gate" );
    zgatefld_->attach( rightOf, maxshiftfld_ );
    mAttachCB( zgatefld_->valueChanged, uiLineGapEstimateBySeismic::zGateChgCB );

    zonlyfld_ = new uiCheckBox( this, tr("Only estimate Z misties") );
    zonlyfld_->setName( "Only estimate Z misties" );
    zonlyfld_->attach( alignedBelow, maxshiftfld_ );

    setHAlignObj( maxshiftfld_ );
    // The notifiers report later changes, so the first sensitivity and the first line list are set
    // by calling the handlers directly.
    include3DChgCB( nullptr );
    input2DChgCB( nullptr );
}


uiLineGapEstimateBySeismic::~uiLineGapEstimateBySeismic()
{
    detachAllNotifiers();
}


void uiLineGapEstimateBySeismic::input2DChgCB( CallBacker* )
{
    if ( !inp2dfld_ || !linesel_ )
	return;
    const IOObj* ioobj = inp2dfld_->ioobj( true );
    // With nothing selected the line list keeps what it had.
    if ( !ioobj )
	return;
    const Seis2DDataSet ds( *ioobj );
    BufferStringSet names;
    TypeSet<Pos::GeomID> geomids;
    ds.getLineNames( names );
    ds.getGeomIDs( geomids );
    linesel_->setInput( names, geomids );
}


void uiLineGapEstimateBySeismic::include3DChgCB( CallBacker* )
{
    if ( !inc3dfld_ ) return;
    const bool yn = inc3dfld_->isChecked();
    inp3dfld_->setSensitive( yn );
    trcstepfld_->setSensitive( yn );
}


// Start above stop is swapped; each end is kept inside the survey.
void uiLineGapEstimateBySeismic::zGateChgCB( CallBacker* )
{
    Interval<float> gate = zgatefld_->getFInterval();
    // An end that is still undefined leaves the field as typed; clamping it would turn it into the
    // survey's lower limit.
    if ( mIsUdf(gate.start) || mIsUdf(gate.stop) )
	return;
    if ( gate.start > gate.stop )
	std::swap( gate.start, gate.stop );
    const Interval<float> zrg = surveyZRange();
    gate.start = clampedInto( gate.start, zrg );
    gate.stop = clampedInto( gate.stop, zrg );
    // setValue() would fire valueChanged and enter this handler again; the stopper holds that back
    // until return. Typing 1800 to 900 in a survey of 0 to 1500 is swapped to 900 to 1800 and
    // shown as 900 to 1500.
    NotifyStopper ns( zgatefld_->valueChanged );
    zgatefld_->setValue( gate );
}


// Writes misties as the last step, so a refusal or an unfinished task, even in the 3D part, leaves
// the caller's ties as they were.
bool uiLineGapEstimateBySeismic::estimateMisties( MistieData& misties )
{
    // The line selection and the 2D input are made together, so this test covers inp2dfld_ as
    // well.
    if ( !linesel_ )
    {
	uiMSG().error( tr("Mistie analysis requires 2D data") );
	return false;
    }
    const IOObj* seis2d = inp2dfld_->ioobj( true );
    if ( !seis2d )
    {
	uiMSG().error( tr("Please select the 2D data") );
	return false;
    }
    TypeSet<Pos::GeomID> geomids;
    linesel_->getChosen( geomids );
    if ( geomids.isEmpty() )
    {
	uiMSG().error( tr("Please select the 2D line(s) to analyse") );
	return false;
    }
    if ( !traceStepOK(trcstepfld_) )
	return false;
    const bool with3d = inc3dfld_ && inc3dfld_->isChecked();
    const IOObj* seis3d = with3d ? inp3dfld_->ioobj( true ) : nullptr;
    if ( with3d && !seis3d )
    {
	uiMSG().error( tr("Please select the 3D data") );
	return false;
    }

    // Back from display to survey units: with factor 1000 a gate of 500 to 1500 ms becomes 0.5 to
    // 1.5 s and a shift of 100 ms becomes 0.1 s.
    const float fac = float( SI().zDomain().userFactor() );
    const Interval<float> dispgate = zgatefld_->getFInterval();
    const Interval<float> zgate( dispgate.start/fac, dispgate.stop/fac );
    const float maxshift = maxshiftfld_->box()->getFValue() / fac;
    const bool full = !zonlyfld_->isChecked();

    uiTaskRunner taskr( this );
    BendPointFinder2DGeomSet bpfinder( geomids );
    Line2DInterSectionSet crossings;
    if ( !findCrossings(taskr,bpfinder,crossings) )
	return false;
    MistieEstimatorFromSeismic est( seis2d, crossings, zgate, maxshift, full );
    if ( !run(taskr,est) )
	return false;
    MistieData ties = est.getMisties();

    if ( with3d )
    {
	// Reuses the bend points already found for the crossings, so bpfinder must have run and must
	// still be alive here.
	Line3DOverlapFinder ovfinder( seis3d, bpfinder.bendPoints() );
	if ( !run(taskr,ovfinder) )
	    return false;
	MistieEstimatorFromSeismic2D3D est3d( seis3d, seis2d,
		ovfinder.selData(), zgate, maxshift,
		trcstepfld_->getIntValue(), full );
	if ( !run(taskr,est3d) )
	    return false;
	ties.add( est3d.getMisties() );
    }
    misties = ties;
    return true;
}


// --- uiLineGapEstimateByHorizon --------------------------------------------

uiLineGapEstimateByHorizon::uiLineGapEstimateByHorizon( uiParent* p )
    : uiGroup(p,"uiGroup")
{
    // A horizon part is offered when the survey has that kind of data and at least one such
    // horizon is stored; with no 3D horizon, trcstepfld_ stays null.
    const bool with2d = SI().has2D()
		&& hasEntries( EMHorizon2DTranslatorGroup::ioContext() );
    const bool with3d = SI().has3D()
		&& hasEntries( EMHorizon3DTranslatorGroup::ioContext() );
    horinpfld_ = new OrvLib::uiHorInputGrp( this, with2d, with3d, false );
    if ( with3d )
    {
	trcstepfld_ = makeTraceStepField( this );
	uiCheckBox* incbox = horinpfld_->inc3dhorfld_;
	if ( incbox )
	{
	    trcstepfld_->attach( rightOf, incbox );
	    mAttachCB( incbox->activated,
		       uiLineGapEstimateByHorizon::include3DChgCB );
	}
	trcstepfld_->attach( ensureBelow, horinpfld_ );
    }
    setHAlignObj( horinpfld_ );
    include3DChgCB( nullptr );
}


uiLineGapEstimateByHorizon::~uiLineGapEstimateByHorizon()
{
    detachAllNotifiers();
}


void uiLineGapEstimateByHorizon::include3DChgCB( CallBacker* )
{
    const uiCheckBox* incbox = horinpfld_->inc3dhorfld_;
    if ( trcstepfld_ && incbox )
	trcstepfld_->setSensitive( incbox->isChecked() );
}


// Unlike the seismic group, this one fills misties as soon as the 2D ties are ready, so a false
// from the 3D part can come with misties already replaced.
bool uiLineGapEstimateByHorizon::estimateMisties( MistieData& misties )
{
    if ( horinpfld_->num2DLinesChosen() < 1 )
    {
	uiMSG().error( tr("Please select the 2D line(s) to analyse") );
	return false;
    }
    if ( !traceStepOK(trcstepfld_) )
	return false;
    MultiID hor2d, hor3d;
    horinpfld_->getHorIds( hor2d, hor3d );
    if ( hor2d.isUdf() )
    {
	uiMSG().error( tr("Please select a 2D horizon to analyse") );
	return false;
    }
    const uiCheckBox* incbox = horinpfld_->inc3dhorfld_;
    const bool with3d = incbox && incbox->isChecked();
    if ( with3d && hor3d.isUdf() )
    {
	uiMSG().error( tr("Please select a 3D horizon to analyse") );
	return false;
    }

    TypeSet<Pos::GeomID> geomids;
    horinpfld_->getGeoMids( geomids );
    uiTaskRunner taskr( this );
    BendPointFinder2DGeomSet bpfinder( geomids );
    Line2DInterSectionSet crossings;
    if ( !findCrossings(taskr,bpfinder,crossings) )
	return false;
    MistieEstimatorFromHorizon est( hor2d, crossings );
    if ( !run(taskr,est) )
	return false;
    misties = est.getMisties();
    if ( !with3d )
	return true;

    // The 2D ties stay in the table when the 2D-3D part cannot be done.
    const uiString only2d( "The 2D-3D estimation did not finish; "
			   "only the 2D ties are kept" );
    // The reference held here keeps the horizon loaded while the overlap finder reads it through
    // the plain pointer hor.
    RefMan<EM::EMObject> emobj = EM::EMM().loadIfNotFullyLoaded( hor3d );
    if ( !emobj )
    {
	ErrMsg( "uiLineGapEstimateByHorizon::estimateMisties - loading 3D "
		"input horizon failed" );
	uiMSG().error( only2d );
	return false;
    }
    const auto* hor = dynamic_cast<const EM::Horizon3D*>( emobj.ptr() );
    if ( !hor )
    {
	ErrMsg( "uiLineGapEstimateByHorizon::estimateMisties - casting "
		"horizons failed" );
	uiMSG().error( only2d );
	return false;
    }
    Line3DOverlapFinder ovfinder( hor, bpfinder.bendPoints() );
    const bool found = run( taskr, ovfinder );
    // Releases the horizon after the finder's run, whether it succeeded or not. hor must not be
    // used from here on; the estimator below takes the horizon by its ID and the finder's
    // selection data.
    emobj = nullptr;
    if ( !found )
	return false;
    MistieEstimatorFromHorizon2D3D est3d( hor3d, hor2d, ovfinder.selData(),
					  trcstepfld_->getIntValue() );
    if ( !run(taskr,est3d) )
	return false;
    misties.add( est3d.getMisties() );
    return true;
}


// --- uiLineGapEstimateMainWin ----------------------------------------------

uiLineGapEstimateMainWin::uiLineGapEstimateMainWin( uiParent* p )
    : uiDialog(p,uiDialog::Setup(tr("Mistie Estimation"),uiString(),
				 HelpKey("dax","mistie")).modal(true))
{
    // True stands for seismic traces and false for horizons; choiceChgCB() and acceptOK() both
    // read it that way.
    choicefld_ = new uiGenInput( this, tr("Estimate misties from"),
	BoolInpSpec(true,tr("Seismic Traces"),tr("Horizon Interpretation")) );
    choicefld_->setName( "Estimate misties from" );
    seisgrp_ = new uiLineGapEstimateBySeismic( this );
    seisgrp_->attach( alignedBelow, choicefld_ );
    horgrp_ = new uiLineGapEstimateByHorizon( this );
    horgrp_->attach( alignedBelow, choicefld_ );
    setOkText( uiStrings::sApply() );
    mAttachCB( choicefld_->valueChanged, uiLineGapEstimateMainWin::choiceChgCB );
    mAttachCB( postFinalise(), uiLineGapEstimateMainWin::choiceChgCB );
    // Both groups are attached at the same place below the choice, so one has to be hidden from
    // the start, not just after the first change.
    choiceChgCB( nullptr );
}


uiLineGapEstimateMainWin::~uiLineGapEstimateMainWin()
{
    detachAllNotifiers();
}


void uiLineGapEstimateMainWin::choiceChgCB( CallBacker* )
{
    const bool seis = choicefld_->getBoolValue();
    seisgrp_->display( seis );
    horgrp_->display( !seis );
}


bool uiLineGapEstimateMainWin::acceptOK( CallBacker* )
{
    // misties_ goes in by reference, so the chosen group decides when the earlier ties are
    // replaced.
    return choicefld_->getBoolValue() ? seisgrp_->estimateMisties( misties_ )
				      : horgrp_->estimateMisties( misties_ );
}
