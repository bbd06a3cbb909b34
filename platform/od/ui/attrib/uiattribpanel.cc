/*
 * Computes one trace of an attribute through the engine and wraps the result in a flat data pack
 * for showViewer(). A failure leaves its reason in errmsg_ and keeps the previous pack; a success
 * replaces that pack and also adds the new one to the pack manager.
 */
#include "uiattribpanel.h"
#include "attribengine.h"
#include "errmsg.h"
#include <memory>

using namespace Attrib;

uiAttribPanel::uiAttribPanel( uiParent* p )
    : parent_(p)
{}

uiAttribPanel::~uiAttribPanel()
{
    detachAllNotifiers();
    if ( pack_ ) pack_->unRef();
}

// A defined, positive step makes the axis start at one step: step 5 with 3 outputs gives 5, 10,
// 15. Otherwise 4 outputs simply run from 0 to 3.
StepInterval<double> uiAttribPanel::outputAxis( const Desc& d, int nrout ) const
{
    const ValParam* vp = d.getValParam( "step" );
    if ( vp )
    {
	const float st = vp->getFValue();
	if ( !mIsUdf(st) && st > 0 )
	    return StepInterval<double>( st, st*nrout, st );
    }
    return StepInterval<double>( 0, nrout > 0 ? nrout-1 : 0, 1 );
}

bool uiAttribPanel::compAndDispAttrib( DescSet* ads, const DescID& id,
				       const TrcKeyZSampling& tkzs,
				       const Pos::GeomID& geomid )
{
    errmsg_.setEmpty();
    if ( !ads || !id.isValid() || !ads->getDesc(id) )
    {
	errmsg_ = uiString( "uiAttribPanel::compAndDispAttrib - no such attribute" );
	return false;
    }
    TrcKey tk( tkzs.hsamp_.start_ );
    if ( geomid.is2D() )
	tk = TrcKey( geomid, tkzs.hsamp_.start_.crl() );
    Array2DImpl<float>* arr = nullptr;
    StepInterval<float> zout;
    uiString err;
    if ( !Engine::computeTrace(*ads,id,tk,tkzs.zsamp_,arr,zout,err) )
    {
	errmsg_ = err;
	ErrMsg( BufferString("uiAttribPanel::compAndDispAttrib - ",
			     err.getFullString()) );
	return false;
    }
    const Desc& d = *ads->getDesc( id );
    const int nrout = arr->info().getSize( 0 );
    auto* dp = new FlatDataPack( "Attribute", arr );
    dp->setName( getPackName() );
    dp->posData().setRange( true, outputAxis(d,nrout) );
    dp->posData().setRange( false,
		StepInterval<double>(zout.start,zout.stop,zout.step) );
    // The panel's own reference keeps lastPack() valid until the next successful computation or
    // the end of the panel.
    dp->ref();
    if ( pack_ ) pack_->unRef();
    pack_ = dp;
    DPM().add( dp );
    showViewer( dp );
    return true;
}
