// Loading of the gridders' input from the data store, the horizon scope and
// the hand-over of the grid to the output horizon.

#include "gridder2d.h"

#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "emmanager.h"
#include "errmsg.h"
#include "ioman.h"
#include "pickset.h"
#include "ptrman.h"
#include "refcount.h"
#include "survgeom2d.h"
#include "survinfo.h"

#include <cmath>


// The result keeps its fractions: binning needs the true position within the cell for its weights,
// and snapping would put all samples on nodes.
static Geom::Point2D<double> toGridSpace( const Coord& xy )
{
    return SI().binID2Coord().transformBackNoSnap( xy );
}


// Stored NaN or infinity counts as undefined
template <class T> static bool isNoValue( T v )
{
    return !std::isfinite(v) || mIsUdf(v);
}


// Checked after the transform as well, since a finite map position does not guarantee a finite
// result.
static bool finitePos( const Geom::Point2D<double>& pos )
{
    return std::isfinite(pos.x) && std::isfinite(pos.y);
}


// Checks the steps besides the order of the corners, because loadHorizon3D() uses them as loop
// increments.
static bool validArea( const TrcKeySampling& hs )
{
    return !hs.start_.isUdf() && !hs.stop_.isUdf() &&
	   !mIsUdf(hs.step_.inl()) && !mIsUdf(hs.step_.crl()) &&
	   hs.step_.inl() >= 1 && hs.step_.crl() >= 1 &&
	   hs.start_.inl() <= hs.stop_.inl() &&
	   hs.start_.crl() <= hs.stop_.crl();
}


bool orvGridder2D::loadHorizon3D()
{
    if ( hor3did_.isUdf() )
	return true;
    // A zero or negative step would never reach the end
    if ( !validArea(hs3d_) )
	return fail( "orvGridder2D::loadData - invalid 3D horizon area" );

    EM::EMObject* obj = EM::EMM().loadIfNotFullyLoaded( hor3did_ );
    if ( !obj )
	return fail( "orvGridder2D::loadData - loading 3D horizon failed" );
    // Holds a reference until the function returns, so the horizon cannot be released while it is
    // read.
    RefMan<EM::EMObject> objref( obj );
    const EM::Horizon3D* hor = dynamic_cast<const EM::Horizon3D*>( obj );
    if ( !hor )
	return fail( "orvGridder2D::loadData - casting 3D horizon failed" );

    for ( int inl=hs3d_.start_.inl(); inl<=hs3d_.stop_.inl();
	  inl+=hs3d_.step_.inl() )
    {
	Geom::Point2D<double> lastpos = Geom::Point2D<double>::udf();
	for ( int crl=hs3d_.start_.crl(); crl<=hs3d_.stop_.crl();
	      crl+=hs3d_.step_.crl() )
	{
	    const float z = hor->getZ( BinID(inl,crl) );
	    if ( isNoValue(z) )
		continue;
	    const Geom::Point2D<double> pos( inl, crl );
	    // Just the first and last sample of an inline go to the hull: those between lie on the
	    // straight line joining them and cannot be corners. This keeps the hull input at two
	    // vertices per inline; an inline with a single sample adds it twice.
	    if ( !lastpos.isDefined() )
		hullpoly_.add( pos );
	    lastpos = pos;
	    setPoint( pos, z );
	}
	if ( lastpos.isDefined() )
	    hullpoly_.add( lastpos );
    }
    return true;
}


bool orvGridder2D::loadHorizon2D()
{
    // A 2D horizon without line ids contributes nothing and is not a failure.
    if ( hor2did_.isUdf() || geomids_.isEmpty() )
	return true;

    EM::EMObject* obj = EM::EMM().loadIfNotFullyLoaded( hor2did_ );
    if ( !obj )
	return fail( "orvGridder2D::loadData - loading 2D horizon failed" );
    RefMan<EM::EMObject> objref( obj );
    const EM::Horizon2D* hor = dynamic_cast<const EM::Horizon2D*>( obj );
    if ( !hor )
	return fail( "orvGridder2D - casting 2D horizon failed" );

    for ( int lidx=0; lidx<geomids_.size(); lidx++ )
    {
	const Pos::GeomID geomid = geomids_[lidx];
	const StepInterval<int> trcrg = hor->geometry().colRange( geomid );
	const Survey::Geometry* geom = Survey::GM().getGeometry( geomid );
	const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	// A line without 2D geometry or a usable trace range is passed over, so that the other lines
	// still load.
	if ( !geom2d || mIsUdf(trcrg.start) || mIsUdf(trcrg.stop) ||
	     mIsUdf(trcrg.step) || trcrg.step == 0 )
	    continue;

	// By the number of steps: a negative step cannot loop forever
	const int nrsteps = trcrg.nrSteps();
	Geom::Point2D<double> lastpos = Geom::Point2D<double>::udf();
	// The end is inclusive because nrsteps counts steps, not traces: 100 to 110 with step 5 has 2
	// steps and visits 100, 105 and 110.
	for ( int idx=0; idx<=nrsteps; idx++ )
	{
	    const int trcnr = trcrg.atIndex( idx );
	    const float z = hor->getZ( geomid, trcnr );
	    if ( isNoValue(z) )
		continue;
	    Coord xy;
	    if ( !geom2d->getPosByTrcNr(trcnr,xy) || !xy.isDefined() )
		continue;
	    const Geom::Point2D<double> pos = toGridSpace( xy );
	    if ( !pos.isDefined() || !finitePos(pos) )
		continue;
	    if ( !lastpos.isDefined() )
		hullpoly_.add( pos );
	    lastpos = pos;
	    setPoint( pos, z );
	}
	if ( lastpos.isDefined() )
	    hullpoly_.add( lastpos );
    }
    return true;
}


// Hands its message back through errmsg instead of logging it, so that the calling member can pass
// it to fail(). A missing object and a failed read get different texts.
static bool readPickSet( const MultiID& mid, Pick::Set& ps,
			 const char* noobjmsg, const char* readmsg,
			 BufferString& errmsg )
{
    PtrMan<IOObj> ioobj = IOM().get( mid );
    if ( !ioobj )
	{ errmsg = noobjmsg; return false; }
    uiString err;
    if ( !PickSetTranslator::retrieve(ps,ioobj.ptr(),err) )
	{ errmsg = BufferString( readmsg, err.getFullString() ); return false; }
    return true;
}


bool orvGridder2D::loadContours()
{
    for ( int idx=0; idx<contourids_.size(); idx++ )
    {
	RefMan<Pick::Set> ps = new Pick::Set( "contour" );
	BufferString msg;
	if ( !readPickSet(contourids_[idx],*ps,
		"orvGridder2D::loadData - cannot get contour polyline ioobj",
		"orvGridder2D::loadData - error reading contour polygon - ",
		msg) )
	    return fail( msg.buf() );
	for ( int iloc=0; iloc<ps->size(); iloc++ )
	{
	    const Coord3 pos = ps->get( iloc ).pos();
	    // An undefined Z would poison every mean it enters
	    if ( !pos.isDefined() || isNoValue(pos.z) )
		continue;
	    const Geom::Point2D<double> gpos = toGridSpace( pos.coord() );
	    if ( !gpos.isDefined() || !finitePos(gpos) )
		continue;
	    setPoint( gpos, float(pos.z) );
	    // Contour points may wander in any direction, so all of those used go to the hull, not
	    // just the first and last.
	    hullpoly_.add( gpos );
	}
    }
    return true;
}


bool orvGridder2D::loadCropPolygon()
{
    // Without an id, a polygon given through setCropPolygon() stays in force; with one, it is
    // replaced.
    if ( croppolyid_.isUdf() )
	return true;
    croppoly_.setEmpty();
    RefMan<Pick::Set> ps = new Pick::Set( "crop" );
    BufferString msg;
    if ( !readPickSet(croppolyid_,*ps,
	    "orvGridder2D::loadData - cannot get crop polygon ioobj",
	    "orvGridder2D::loadData - error reading crop polygon - ",msg) )
	return fail( msg.buf() );
    for ( int iloc=0; iloc<ps->size(); iloc++ )
    {
	const Geom::Point2D<double> pos =
				toGridSpace( ps->get(iloc).pos().coord() );
	if ( finitePos(pos) )
	    croppoly_.add( pos );
    }
    // A crop polygon is closed however the stored set is connected, as it serves purely as an
    // area.
    croppoly_.setClosed( true );
    return true;
}


bool orvGridder2D::loadFaultPolygons()
{
    if ( faultids_.isEmpty() )
	return true;
    // The list holds owned raw pointers, and these are deleted before erase() drops them.
    for ( int idx=0; idx<faultpolygons_.size(); idx++ )
	delete faultpolygons_[idx];
    faultpolygons_.erase();
    for ( int idx=0; idx<faultids_.size(); idx++ )
    {
	RefMan<Pick::Set> ps = new Pick::Set( "fault" );
	BufferString msg;
	if ( !readPickSet(faultids_[idx],*ps,
		"orvGridder2D::loadData - cannot get fault polygon ioobj",
		"orvGridder2D::loadData - error reading fault polygon - ",msg) )
	    return fail( msg.buf() );
	// Made after the read has succeeded, so the failing return above leaves no polygon to free.
	auto* poly = new ODPolygon<double>;
	for ( int iloc=0; iloc<ps->size(); iloc++ )
	{
	    const Geom::Point2D<double> pos =
				toGridSpace( ps->get(iloc).pos().coord() );
	    if ( finitePos(pos) )
		poly->add( pos );
	}
	// Decides what the fault does: closed ones mask the nodes inside them, open ones just separate
	// samples from nodes.
	poly->setClosed( ps->connection() == Pick::Set::Disp::Close );
	faultpolygons_ += poly;
    }
    return true;
}



// Takes the ranges from the object's info and does not load the horizon itself. setGridArea()
// checks the resulting area afterwards.
bool orvGridder2D::setAreaFromHorizon()
{
    const EM::IOObjInfo info( scopehorid_ );
    if ( !info.isOK() )
	return fail( "orvGridder2D::setGridArea - cannot read the scope horizon" );
    const StepInterval<int> inlrg = info.getInlRange();
    const StepInterval<int> crlrg = info.getCrlRange();
    if ( inlrg.isUdf() || crlrg.isUdf() )
	return fail( "orvGridder2D::setGridArea - "
		     "the scope horizon has no inline/crossline ranges" );
    hs_.setLineRange( inlrg );
    hs_.setTrcRange( crlrg );
    hs_.normalise();
    return true;
}


bool orvGridder2D::fillHorizon( EM::Horizon3D& hor )
{
    if ( !grid_ )
	return fail( "orvGridder2D::fillHorizon - no grid" );
    // The array must still match hs_, whose start and step tell the horizon where its rows and
    // columns lie.
    hor.geometry().surface().setArray( hs_.start_, hs_.step_, grid_, true );
    // Clearing the pointer keeps the destructor from deleting the array a second time. After this
    // getGrid() returns null and another call fails with "no grid".
    grid_ = nullptr;	// the horizon owns it now
    return true;
}
