/*
 * Two input groups: one for an area with an optional Z range, one for a pair of step-outs. Both
 * keep their values in uiGenInput fields, read them afresh at each query and pass field changes on
 * through their own notifier. Methods that write several fields at once hold that notifier back
 * meanwhile, so its listeners do not see a half-written selection and get one call at most.
 */
#include "uipossubsel.h"
#include "uigeninput.h"
#include "survinfo.h"

// Index 0 is the start, 1 the stop and 2 the step, so "Inl" names them "Inl Start", "Inl Stop" and
// "Inl step".
static IntInpIntervalSpec rangeSpec( const char* pre )
{
    IntInpIntervalSpec inpspec( true );
    inpspec.setName( BufferString(pre," Start"), 0 );
    inpspec.setName( BufferString(pre," Stop"), 1 );
    inpspec.setName( BufferString(pre," step"), 2 );
    return inpspec;
}

uiPosSubSel::uiPosSubSel( uiParent* p, const Setup& su )
    : uiGroup(p,su.seltxt_.getFullString())
    , selChange(this), setup_(su)
{
    auto* lbl = new uiLabel( this, su.seltxt_ );
    inlfld_ = new uiGenInput( this, uiString(su.is2d_ ? "Trace range"
					     : "Inline range"),
			      rangeSpec(su.is2d_ ? "Trc" : "Inl") );
    inlfld_->attach( alignedBelow, lbl );
    crlfld_ = new uiGenInput( this, uiString("Cross-line range"),
			      rangeSpec("Crl") );
    crlfld_->attach( alignedBelow, inlfld_ );
    if ( su.is2d_ ) crlfld_->display( false );
    mAttachCB( inlfld_->valueChanged, uiPosSubSel::fldChg );
    mAttachCB( crlfld_->valueChanged, uiPosSubSel::fldChg );
    if ( su.withz_ )
    {
	FloatInpIntervalSpec zs( true );
	zs.setName( "Z start", 0 ).setName( "Z stop", 1 ).setName( "Z step", 2 );
	zfld_ = new uiGenInput( this, uiString("Z range"), zs );
	zfld_->attach( alignedBelow, crlfld_ );
	mAttachCB( zfld_->valueChanged, uiPosSubSel::fldChg );
    }
    setHAlignObj( inlfld_ );
    // Comes last because it writes to the fields made above, the Z field included if there is one.
    setToAll();
}

uiPosSubSel::~uiPosSubSel()
{ detachAllNotifiers(); }

TrcKeyZSampling uiPosSubSel::envelope() const
{
    TrcKeyZSampling cs( true );
    const StepInterval<int> ir = inlfld_->getIStepInterval();
    const StepInterval<int> cr = crlfld_->getIStepInterval();
    cs.hsamp_.start_ = BinID( ir.start, cr.start );
    cs.hsamp_.stop_ = BinID( ir.stop, cr.stop );
    cs.hsamp_.step_ = BinID( ir.step, cr.step );
    // Without a Z field the Z range stays as the TrcKeyZSampling constructor set it.
    if ( zfld_ )
	cs.zsamp_ = zfld_->getFStepInterval();
    return cs;
}

void uiPosSubSel::setInput( const TrcKeyZSampling& cs, bool notify )
{
    {
	// Each field written here can reach fldChg(), which would fire selChange per field. The block
	// must end before the trigger below, or the stopper would swallow that one too.
	NotifyStopper ns( selChange );
	inlfld_->setValue( cs.hsamp_.lineRange() );
	crlfld_->setValue( cs.hsamp_.trcRange() );
	if ( zfld_ ) zfld_->setValue( cs.zsamp_ );
    }
    if ( notify ) selChange.trigger();
}

void uiPosSubSel::setToAll()
{
    NotifyStopper ns( selChange );
    setInput( TrcKeyZSampling(true), false );
}

bool uiPosSubSel::isAll() const
{ return envelope() == TrcKeyZSampling(true); }

void uiPosSubSel::setSensitive( bool yn )
{
    uiBaseObject::setSensitive( yn );
    for ( auto* c : children_ ) c->setSensitive( yn );
}

void uiPosSubSel::fldChg( CallBacker* )
{ selChange.trigger(); }


uiStepOutSel::uiStepOutSel( uiParent* p, const Setup& su )
    : uiGroup(p,su.seltxt_.getFullString())
    , valueChanged(this), setup_(su)
{
    IntInpSpec s1( 0 ), s2( 0 );
    const int mn = su.allowneg_ ? -2109876542 : 0;
    s1.setLimits( Interval<int>(mn,2109876542) ).setName( su.lbl1_ );
    s2.setLimits( Interval<int>(mn,2109876542) ).setName( su.lbl2_ );
    fld_ = new uiGenInput( this, su.seltxt_, s1, s2 );
    mAttachCB( fld_->valueChanged, uiStepOutSel::fldChg );
    // Field 0 is only hidden, not left out, so the second value keeps index 1 in 2D as well.
    if ( su.is2d_ ) fld_->displayField( false, 0 );
    setHAlignObj( fld_ );
}

uiStepOutSel::uiStepOutSel( uiParent* p, bool is2d, const uiString& txt )
    : uiStepOutSel(p,Setup(is2d).seltxt(txt))
{}

uiStepOutSel::~uiStepOutSel()
{ detachAllNotifiers(); }

BinID uiStepOutSel::getBinID() const
{
    // The hidden field can still hold a number, for instance from setBinID(), hence the fixed 0 in
    // 2D.
    const int i = setup_.is2d_ ? 0 : fld_->getIntValue( 0 );
    return BinID( i, fld_->getIntValue(1) );
}

void uiStepOutSel::setBinID( const BinID& b )
{
    NotifyStopper ns( valueChanged );
    fld_->setValue( b.inl(), 0 );
    fld_->setValue( b.crl(), 1 );
    // The stopper would otherwise still block the trigger below, which stands in for one call per
    // field.
    ns.enableNotification();
    valueChanged.trigger();
}

int uiStepOutSel::val( bool dir1 ) const
{ return fld_->getIntValue( dir1 ? 0 : 1 ); }

void uiStepOutSel::setVal( bool dir1, int v )
{ fld_->setValue( v, dir1 ? 0 : 1 ); }

void uiStepOutSel::displayFld2( bool yn )
{ fld_->displayField( yn, 1 ); }

void uiStepOutSel::fldChg( CallBacker* )
{ valueChanged.trigger(); }
