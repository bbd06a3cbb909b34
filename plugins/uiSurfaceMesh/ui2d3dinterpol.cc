/*
 * Builds the entry fields of the gridding methods and carries their values to and from an IOPar.
 * The factory picks the group by method name; on the way out fillPar checks each value before it
 * writes the key, and on the way in usePar fills the fields from the list or from the defaults.
 * The two methods without fields inherit the base class versions, which do nothing and succeed.
 */
#include "ui2d3dinterpol.h"

#include "gridder2d.h"
#include "uigeninput.h"
#include "uimsg.h"
#include "errmsg.h"
#include "iopar.h"
#include "survinfo.h"

ui2D3DInterpol::ui2D3DInterpol( uiParent* p )
    : uiGroup(p,"uiGroup")
{}


ui2D3DInterpol::~ui2D3DInterpol()
{
    detachAllNotifiers();
}


ui2D3DInterpol* ui2D3DInterpol::create( const char* nm, uiParent* p )
{
    const BufferString name( nm );
    if ( name == orvGridder2D::MethodNames[0] )
	return new uiLTPS( p );
    if ( name == orvGridder2D::MethodNames[2] )
	return new uiIDW( p );
    if ( name == orvGridder2D::MethodNames[1] )
	return new uiMBA( p );
    if ( name == orvGridder2D::MethodNames[3] )
	return new uiNearestNeighbour( p );

    // A name added to MethodNames needs a branch above as well. Without one, uiGridGrp holds a
    // null at that index and its fillPar returns false for the method.
    ErrMsg( "ui2D3DInterpol::create - unrecognised method name" );
    return nullptr;
}


// An emptied field reads as undefined: not a radius either.
bool ui2D3DInterpol::checkRadius( float radius )
{
    if ( !mIsUdf(radius) && radius > 0.f )
	return true;
    uiMSG().error( tr("Search radius must be positive") );
    return false;
}


bool ui2D3DInterpol::checkMaxPoints( int maxpts )
{
    // Only the lower bound is tested: 1 is accepted and 0 is not, while 65 passes here and is left
    // for the thin-plate gridder to refuse.
    if ( !mIsUdf(maxpts) && maxpts > 0 )
	return true;
    uiMSG().error( tr("Maximum points must be positive") );
    return false;
}


// --- uiLTPS -----------------------------------------------------------------

uiLTPS::uiLTPS( uiParent* p )
    : ui2D3DInterpol(p)
{
    radiusfld_ = new uiGenInput( this,
		tr("Search radius %1").arg(SI().getUiXYUnitString(true,true)),
		FloatInpSpec(defaultSearchRadius()) );
    maxptsfld_ = new uiGenInput( this, tr("Maximum points per sector"),
				 IntInpSpec(defaultMaxPoints()) );
    maxptsfld_->attach( alignedBelow, radiusfld_ );
    setHAlignObj( radiusfld_ );
}


bool uiLTPS::fillPar( IOPar& iop ) const
{
    const float radius = radiusfld_->getFValue();
    if ( !checkRadius(radius) )
	return false;
    iop.set( orvGridder2D::sKeySearchRadius(), radius );

    const int maxpts = maxptsfld_->getIntValue();
    if ( !checkMaxPoints(maxpts) )
	return false;
    iop.set( orvGridder2D::sKeyMaxPoints(), maxpts );
    return true;
}


void uiLTPS::usePar( const IOPar& iop )
{
    // The fallback goes in first and stands when the list lacks the key. A list with only a
    // maximum of 6 therefore gives 12000 and 6.
    float radius = restoredSearchRadius();
    iop.get( orvGridder2D::sKeySearchRadius(), radius );
    radiusfld_->setValue( radius );
    int maxpts = defaultMaxPoints();
    iop.get( orvGridder2D::sKeyMaxPoints(), maxpts );
    maxptsfld_->setValue( maxpts );
}


// --- uiIDW ------------------------------------------------------------------

uiIDW::uiIDW( uiParent* p )
    : ui2D3DInterpol(p)
{
    radiusfld_ = new uiGenInput( this,
		tr("Search radius %1").arg(SI().getUiXYUnitString(true,true)),
		FloatInpSpec(defaultSearchRadius()) );
    radiusfld_->setWithCheck( true );
    radiusfld_->setChecked( true );
    maxptsfld_ = new uiGenInput( this, tr("Maximum points"),
				 IntInpSpec(defaultMaxPoints()) );
    maxptsfld_->setWithCheck( true );
    maxptsfld_->setChecked( true );
    maxptsfld_->attach( alignedBelow, radiusfld_ );
    setHAlignObj( radiusfld_ );
}


bool uiIDW::fillPar( IOPar& iop ) const
{
    // A value behind a box that is off is neither checked nor written, so a bad number there
    // cannot stop the run.
    if ( radiusfld_->isChecked() )
    {
	const float radius = radiusfld_->getFValue();
	if ( !checkRadius(radius) )
	    return false;
	iop.set( orvGridder2D::sKeySearchRadius(), radius );
    }
    if ( maxptsfld_->isChecked() )
    {
	const int maxpts = maxptsfld_->getIntValue();
	if ( !checkMaxPoints(maxpts) )
	    return false;
	iop.set( orvGridder2D::sKeyMaxPoints(), maxpts );
    }
    return true;
}


void uiIDW::usePar( const IOPar& iop )
{
    float radius = defaultSearchRadius();
    // Here a missing key means that the limit was switched off, so it clears the box; uiLTPS takes
    // the same gap as a call for its fallback.
    const bool hasradius = iop.get( orvGridder2D::sKeySearchRadius(), radius );
    radiusfld_->setChecked( hasradius );
    // The field gets a usable number even when its box is off, ready for when the user ticks it.
    radiusfld_->setValue( hasradius ? radius : defaultSearchRadius() );

    int maxpts = defaultMaxPoints();
    const bool hasmaxpts = iop.get( orvGridder2D::sKeyMaxPoints(), maxpts );
    maxptsfld_->setChecked( hasmaxpts );
    maxptsfld_->setValue( hasmaxpts ? maxpts : defaultMaxPoints() );
}
