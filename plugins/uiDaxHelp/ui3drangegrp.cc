/*
 * Edits an inline and a crossline range in two three-part fields and, with snapping on, moves what
 * is entered onto the survey grid. A value change in either field leads to rangeChg, which reads
 * both, passes them through snapToSurvey and writes them back. Setting a sampling or turning
 * snapping on ends in the same call. Code that writes the fields first stops their notifiers, as a
 * write would otherwise start another round of snapping. The snapping itself works on plain
 * intervals and needs no fields.
 */
#include "ui3drangegrp.h"
#include "uigeninput.h"
#include "uimainwin.h"
#include "uiscreenshots.h"
#include "survinfo.h"

namespace
{
// The defined integers a field holds: 2109876543 and its negative are
// undefined and would show as an empty field.
const od_int64 cMinDefined = -2109876542;
const od_int64 cMaxDefined = 2109876542;

IntInpIntervalSpec rangeSpec( const char* pre )
{
    IntInpIntervalSpec intvspec( true );
    intvspec.setName( BufferString(pre," Start"), 0 );
    intvspec.setName( BufferString(pre," Stop"), 1 );
    intvspec.setName( BufferString(pre," step"), 2 );
    const StepInterval<int> lim( -2109876543, 2109876543, 1 );
    intvspec.setLimits( lim, 0 );
    intvspec.setLimits( lim, 1 );
    // Steps start at 1 here; isSnappable repeats that test for intervals that do not come from
    // these fields.
    intvspec.setLimits( StepInterval<int>(1,2109876543,1), 2 );
    return intvspec;
}

// moveStopOntoGrid divides by the step, so a zero step must be refused here, and undefined parts
// must not enter the arithmetic as if they were numbers.
bool isSnappable( const StepInterval<int>& rg )
{
    return !mIsUdf(rg.start) && !mIsUdf(rg.stop) && !mIsUdf(rg.step)
	&& rg.step > 0;
}
}

namespace OrvLib
{

ui3DRangeGrp::ui3DRangeGrp( uiParent* p, const uiString& caption, bool snap )
    : uiDlgGroup(p,caption)
    , snap_(snap)
{
    inlfld_ = new uiGenInput( this, uiStrings::phrInline(uiStrings::sRange()),
			      rangeSpec("Inl") );
    crlfld_ = new uiGenInput( this, tr("Cross-line range"), rangeSpec("Crl") );
    crlfld_->attach( alignedBelow, inlfld_ );
    setHAlignObj( inlfld_ );
    mAttachCB( inlfld_->valueChanged, ui3DRangeGrp::rangeChg );
    mAttachCB( crlfld_->valueChanged, ui3DRangeGrp::rangeChg );
}


ui3DRangeGrp::~ui3DRangeGrp()
{
    detachAllNotifiers();
}


TrcKeySampling ui3DRangeGrp::getTrcKeySampling() const
{
    TrcKeySampling tks;
    const StepInterval<int> inl = inlfld_->getIStepInterval();
    const StepInterval<int> crl = crlfld_->getIStepInterval();
    tks.start_ = BinID( inl.start, crl.start );
    tks.stop_ = BinID( inl.stop, crl.stop );
    tks.step_ = BinID( inl.step, crl.step );
    return tks;
}


void ui3DRangeGrp::setTrcKeySampling( const TrcKeySampling& tks )
{
    {
	// Snapping a half-written range would move the values set after it.
	NotifyStopper nsinl( inlfld_->valueChanged );
	NotifyStopper nscrl( crlfld_->valueChanged );
	inlfld_->setValue( tks.lineRange() );
	crlfld_->setValue( tks.trcRange() );
    }
    // The stopped notifiers reported nothing, so the snapping runs once here, with both ranges in
    // place.
    rangeChg( nullptr );
}


bool ui3DRangeGrp::fillPar( IOPar& iop ) const
{
    // usePar does not look at this key; it is there for other readers of the list.
    iop.set( "Type", "Range" );
    getTrcKeySampling().fillPar( iop );
    return true;
}


bool ui3DRangeGrp::usePar( const IOPar& iop )
{
    TrcKeySampling tks;
    tks.usePar( iop );
    // With snapping on, the fields can end up different from the stored sampling.
    setTrcKeySampling( tks );
    return true;
}


void ui3DRangeGrp::displayFields( bool startstop, bool steps )
{
    // Sub-fields 0, 1 and 2 are start, stop and step, in the order rangeSpec names them.
    for ( uiGenInput* fld : { inlfld_, crlfld_ } )
    {
	fld->displayField( startstop, 0 );
	fld->displayField( startstop, 1 );
	fld->displayField( steps, 2 );
    }
    // A step alone is no range.
    const bool steponly = steps && !startstop;
    inlfld_->setTitleText( steponly ? tr("Inline step")
			: uiStrings::phrInline(uiStrings::sRange()) );
    crlfld_->setTitleText( steponly ? tr("Cross-line step")
				    : tr("Cross-line range") );
}


void ui3DRangeGrp::displayFields( bool yn )
{
    displayFields( yn, yn );
}


void ui3DRangeGrp::setSensitive( bool startstop, bool steps )
{
    for ( uiGenInput* fld : { inlfld_, crlfld_ } )
    {
	fld->setSensitive( startstop, 0 );
	fld->setSensitive( startstop, 1 );
	fld->setSensitive( steps, 2 );
    }
}


void ui3DRangeGrp::setSensitive( bool yn )
{
    setSensitive( yn, yn );
}


void ui3DRangeGrp::setSnap( bool yn )
{
    snap_ = yn;
    // Turning snapping on adjusts the present contents at once; turning it off leaves them, as
    // rangeChg then returns early.
    rangeChg( nullptr );
}


// For 10 to 21 with step 4, diff is 11 and k is 2; as 8 is below 11, k becomes 3 and the stop 22.
// A stop below the start works too: for 10 to 3, -7/4 is cut to -1, which already rounds up, and
// the stop becomes 6.
bool ui3DRangeGrp::moveStopOntoGrid( StepInterval<int>& rg )
{
    if ( !isSnappable(rg) )
	return false;

    // Exact in integers: a tolerance relative to (stop-start)/step would
    // accept off-grid stops once a range spans more than 1e5 numbers.
    const od_int64 start = rg.start, step = rg.step;
    // Taken in 64 bits, since a start and stop of opposite sign can lie further apart than an int
    // holds.
    const od_int64 diff = od_int64(rg.stop) - start;
    od_int64 k = diff / step;
    if ( k*step < diff )
	k++;
    od_int64 stop = start + k*step;
    // One step back is enough, as the stop was raised by less than one step; it then lies below
    // the stop passed in.
    if ( stop > cMaxDefined )
	stop -= step;
    rg.stop = int( stop );
    return true;
}


void ui3DRangeGrp::snapToSurvey( const SurveyInfo& si, StepInterval<int>& inl,
				 StepInterval<int>& crl )
{
    const bool inlok = isSnappable( inl );
    const bool crlok = isSnappable( crl );
    if ( !inlok && !crlok )
	return;

    // An unsnappable direction takes the survey's values as stand-ins and
    // keeps its own.
    const StepInterval<int> sinl = si.inlRange(), scrl = si.crlRange();
    BinID steps( inlok ? inl.step : sinl.step, crlok ? crl.step : scrl.step );
    BinID starts( inlok ? inl.start : sinl.start,
		  crlok ? crl.start : scrl.start );
    BinID stops( inlok ? inl.stop : sinl.stop, crlok ? crl.stop : scrl.stop );
    si.snapStep( steps, BinID(-1,-1) );
    si.snap( starts, BinID(-1,-1) );
    si.snap( stops, BinID(1,1) );

    // Snapping down can push a start below the defined integers. It is raised by whole steps, so
    // it stays on its own grid: 2 too low with step 4 gives (2+3)/4 = 1 step up.
    auto finish = []( StepInterval<int>& rg, int start, int stop, int step )
    {
	od_int64 st = start;
	if ( st < cMinDefined )
	    st += ((cMinDefined - st + step - 1) / step) * step;
	rg = StepInterval<int>( int(st), stop, step );
	// A stop on the survey grid can still miss the interval's own grid. On a survey of even
	// numbers, 100 to 113 with step 6 first gets stop 114, then 118.
	moveStopOntoGrid( rg );
    };
    if ( inlok )
	finish( inl, starts.inl(), stops.inl(), steps.inl() );
    if ( crlok )
	finish( crl, starts.crl(), stops.crl(), steps.crl() );
}


void ui3DRangeGrp::rangeChg( CallBacker* )
{
    if ( !snap_ )
	return;

    // Without these, the setValue calls below would call this method again.
    NotifyStopper nsinl( inlfld_->valueChanged );
    NotifyStopper nscrl( crlfld_->valueChanged );
    StepInterval<int> inl = inlfld_->getIStepInterval();
    StepInterval<int> crl = crlfld_->getIStepInterval();
    snapToSurvey( SI(), inl, crl );
    inlfld_->setValue( inl );
    crlfld_->setValue( crl );
}

} // namespace OrvLib


// For od_main --screenshot: the group as the data-extent window shows it.
static const bool screenshotadded_ = []
{
    uiScreenshots::add( "orvlib_3d_range_group", []( uiParent* p )
    {
	auto* dlg = new uiDialog( p, uiDialog::Setup(
		uiString("3D range group"),uiString("Area Selection")) );
	auto* grp = new OrvLib::ui3DRangeGrp( dlg, uiString("Area Selection"),
					      true );
	TrcKeySampling tks;
	// Multiples of the survey steps, so that snapping keeps them as they are.
	tks.step_ = BinID( 2*SI().inlStep(), 4*SI().crlStep() );
	grp->setTrcKeySampling( tks );
	return static_cast<uiBaseObject*>( dlg );
    } );
    return true;
}();
