// Whole runs on the stored demo survey: 2D horizons on the stored lines,
// crop and fault polygons and a contour polyline read from stored pick sets,
// the grid area of a stored 3D horizon; the stored results against the
// survey's earth model.

#include "gridderrun.h"
#include "demosurvey.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "emmanager.h"
#include "file.h"
#include "ioman.h"
#include "pickset.h"
#include "ptrman.h"
#include "refcount.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <cmath>
#include <memory>
#include <set>

namespace
{

class GridDemo : public ::testing::Test
{
protected:

static void SetUpTestSuite()
{
    dataroot_ = File::makeTempDir( "griddemo" );
    demo_ = std::make_unique<Synth::DemoSurvey>();
    if ( !demo_->build(dataroot_,"GridDemo") )
	{ builderr_ = demo_->errMsg(); return; }
    // The lines' Z misties taken out, so that every line agrees with the
    // model and the model is the truth between the lines as well
    for ( int ih=0; ih<demo_->model().nrLayers(); ih++ )
	if ( !storeTied(ih) )
	    return;
}

static void TearDownTestSuite()
{
    demo_.reset();
    if ( !dataroot_.isEmpty() )
	File::removeDir( dataroot_ );
}

void SetUp() override
{
    ASSERT_TRUE( builderr_.isEmpty() ) << builderr_.buf();
    BufferString err;
    ASSERT_TRUE( IOM().setSurvey(dataroot_,"GridDemo",err) ) << err.buf();
}

static MultiID entry( const char* nm, const char* group )
{
    PtrMan<IOObj> ioobj = IOM().getLocal( nm, group );
    return ioobj ? ioobj->key() : MultiID();
}

static MultiID pickSet( const char* nm )
{ return entry( nm, PickSetTranslatorGroup::sGroupName() ); }

static bool storeTied( int ih )
{
    const MultiID mid = entry( Synth::DemoSurvey::horizon2DName(ih),
			       EMHorizon2DTranslatorGroup::sGroupName() );
    EM::EMObject* obj = EM::EMM().loadIfNotFullyLoaded( mid );
    RefMan<EM::EMObject> keepin( obj );
    const EM::Horizon2D* in = dynamic_cast<const EM::Horizon2D*>( obj );
    auto* out = dynamic_cast<EM::Horizon2D*>(
		EM::EMM().createTempObject(EM::Horizon2D::typeStr()) );
    if ( !in || !out )
	{ builderr_ = "cannot read or make a 2D horizon"; return false; }
    RefMan<EM::Horizon2D> keepout( out );
    for ( int lidx=0; lidx<in->geometry().nrLines(); lidx++ )
    {
	const Pos::GeomID geomid = in->geometry().geomID( lidx );
	const BufferString lnm = in->geometry().lineName( lidx );
	double dz = mUdf(double);
	for ( const Synth::LineMistie& m : demo_->misties() )
	    if ( m.linename_ == lnm )
		dz = m.dz_;
	if ( mIsUdf(dz) )
	    { builderr_ = BufferString( "no mistie for ", lnm ); return false; }
	out->geometry().addLine( geomid, lnm );
	const StepInterval<int> trcrg = in->geometry().colRange( geomid );
	for ( int trc=trcrg.start; trc<=trcrg.stop; trc+=trcrg.step )
	    out->setZ( geomid, trc, float(in->getZ(geomid,trc) - dz) );
    }
    const BufferString nm( tiedName(ih) );
    PtrMan<IOObj> ioobj = IOM().createEntry(
		EMHorizon2DTranslatorGroup::ioContext(), nm );
    uiString msg;
    if ( !ioobj )
	{ builderr_ = "cannot make an entry"; return false; }
    out->setMultiID( ioobj->key() );
    out->setName( nm );
    if ( !out->storeToEntry(msg) )
	{ builderr_ = msg.getFullString(); return false; }
    return true;
}

static BufferString tiedName( int ih )
{ return BufferString( Synth::DemoSurvey::horizon2DName(ih), " tied" ); }

// Run parameters: the tied 2D horizon of layer ih on every line
static IOPar par( int ih, int method, int scope, const char* outnm )
{
    const MultiID hor2d = entry( tiedName(ih),
				 EMHorizon2DTranslatorGroup::sGroupName() );
    TypeSet<Pos::GeomID> ids;
    const EM::IOObjInfo info( hor2d );
    info.getGeomIDs( ids );
    IOPar p;
    p.set( "Input.Version", "7.0.0" );
    p.set( "Input.2DHorizonID", hor2d );
    p.set( "Input.2DLineIDNr", ids.size() );
    for ( int idx=0; idx<ids.size(); idx++ )
	p.set( IOPar::compKey("Input.2DLineID",idx), ids[idx].asInt() );
    p.set( "Input.ContourPolyNr", 0 );
    p.set( "GridDef.Version", "7.0.0" );
    p.set( "GridDef.ScopeType", scope );
    IOPar gridpar;
    TrcKeySampling hs;
    hs.step_ = BinID( 2, 2 );
    hs.fillPar( gridpar );
    p.mergeComp( gridpar, "GridDef" );
    p.set( "GridDef.Method", orvGridder2D::MethodNames[method] );
    if ( method == 0 || method == 2 )
    {
	p.set( "GridDef.SearchRadius", 8000.f );
	p.set( "GridDef.MaxPoints", method == 0 ? 4 : 50 );
    }
    p.set( "Output.Name", outnm );
    p.setYN( "Output.Overwrite", true );
    return p;
}

// The same with the stored 3D horizon of layer ih on every dec-th inline
// and crossline as the input instead
static IOPar par3D( int ih, int method, int dec, const char* outnm )
{
    IOPar p = par( ih, method, orvGridder2D::BoundingBox, outnm );
    p.removeWithKey( "Input.2DHorizonID" );
    p.set( "Input.3DHorizonID", entry(Synth::DemoSurvey::horizonName(ih),
				EMHorizon3DTranslatorGroup::sGroupName()) );
    p.set( "Input.InlRange", 100, 200, dec );
    p.set( "Input.CrlRange", 300, 400, dec );
    return p;
}

// The stored result, or null (failure recorded)
static EM::Horizon3D* run( const IOPar& p, orvGridding::RunResult& res )
{
    if ( !orvGridding::gridToHorizon(p,nullptr,res) )
    {
	ADD_FAILURE() << res.errmsg_.getFullString();
	return nullptr;
    }
    EM::EMObject* obj = EM::EMM().loadIfNotFullyLoaded( res.horid_ );
    EXPECT_TRUE( obj );
    auto* hor = dynamic_cast<EM::Horizon3D*>( obj );
    if ( hor )
	hor->ref();
    return hor;
}

static Geom::Point2D<double> gridPos( const Coord& xy )
{ return SI().binID2Coord().transformBackNoSnap( xy ); }

    static BufferString	dataroot_;
    static BufferString	builderr_;
    static std::unique_ptr<Synth::DemoSurvey> demo_;
};

BufferString GridDemo::dataroot_;
BufferString GridDemo::builderr_;
std::unique_ptr<Synth::DemoSurvey> GridDemo::demo_;


struct Errors
{
    void	add( double e )	{ nr_++; sum2_ += e*e; max_ = std::max(max_,
							      std::fabs(e)); }
    double	rms() const	{ return nr_ ? std::sqrt(sum2_/nr_) : 0.; }
    int		nr_ = 0;
    double	sum2_ = 0., max_ = 0.;
};

}


// Thin-plate spline on a smooth layer, from four crossing lines and from a
// sparse 3D horizon, against the model and against its best plane
TEST_F( GridDemo, LinesGriddedByThinPlateSplineFollowTheModel )
{
    const int ih = 0;	// above the fault's reach in the grid area
    orvGridding::RunResult res;
    RefMan<EM::Horizon3D> hor =
	run( par(ih,0,orvGridder2D::ConvexHull,"LTPS lines"), res );
    ASSERT_TRUE( hor );
    const Synth::LayerModel& model = demo_->model();
    Errors err, flat;
    // Least-squares plane of the truth: what is left is the fold
    Eigen::Matrix3d ata = Eigen::Matrix3d::Zero();
    Eigen::Vector3d atb = Eigen::Vector3d::Zero(), plane;
    for ( int pass=0; pass<2; pass++ )
    {
	for ( od_int64 idx=0; idx<res.hs_.totalNr(); idx++ )
	{
	    const BinID bid = res.hs_.atIndex( idx );
	    const float z = hor->getZ( bid );
	    if ( mIsUdf(z) )
		continue;
	    const Coord c = SI().transform( bid );
	    // Away from the fault: its step belongs to another test
	    if ( std::fabs(model.faultDistance(c)) < 300. )
		continue;
	    const double truth = model.horizonZ( ih, c );
	    const Eigen::Vector3d row( 1., bid.inl(), bid.crl() );
	    if ( pass == 0 )
		{ ata += row*row.transpose(); atb += row*truth; continue; }
	    err.add( z - truth );
	    flat.add( row.dot(plane) - truth );
	}
	if ( pass == 0 )
	    plane = ata.ldlt().solve( atb );
    }
    ASSERT_GT( err.nr_, 1000 );
    // A plane would miss the fold by about its amplitude
    EXPECT_GT( flat.rms(), 0.5*model.layer(ih).foldamp_ );
    // Four lines about two fold wavelengths apart do not resolve the fold
    // between them: well below a plane's error, not near zero
    EXPECT_LT( err.rms(), 0.75*flat.rms() ) << err.rms() << " " << err.max_
	<< " plane " << flat.rms() << " " << flat.max_;

    // From the 3D horizon on every 10th inline and crossline the fold is
    // resolved: the error is a small part of what a plane leaves
    RefMan<EM::Horizon3D> hor3d = run( par3D(ih,0,10,"LTPS 3D"), res );
    ASSERT_TRUE( hor3d );
    Errors err3d;
    for ( od_int64 idx=0; idx<res.hs_.totalNr(); idx++ )
    {
	const BinID bid = res.hs_.atIndex( idx );
	const float z = hor3d->getZ( bid );
	const Coord c = SI().transform( bid );
	if ( mIsUdf(z) || std::fabs(model.faultDistance(c)) < 300. )
	    continue;
	err3d.add( z - model.horizonZ(ih,c) );
    }
    ASSERT_GT( err3d.nr_, 1000 );
    EXPECT_LT( err3d.rms(), 0.15*flat.rms() ) << err3d.rms();
    EXPECT_LT( err3d.max_, 0.2*flat.max_ ) << err3d.max_;
}


// The fault block polygon keeps the throw in an inverse-distance run from
// the 3D horizon on every 5th inline and crossline: nodes on both sides next
// to the polygon follow the model, and nodes inside it stay holes
TEST_F( GridDemo, FaultPolygonFromStoreKeepsTheStep )
{
    const int ih = 2;	// the polygon follows the fault at this layer
    IOPar withfault = par3D( ih, 2, 5, "IDW fault" );
    withfault.set( "GridDef.FaultPolyNr", 1 );
    withfault.set( "GridDef.FaultPolyID.0",
		   pickSet(Synth::DemoSurvey::sKeyFaultPolygon()) );
    orvGridding::RunResult res, resnofault;
    RefMan<EM::Horizon3D> hor = run( withfault, res );
    RefMan<EM::Horizon3D> smooth =
	run( par3D(ih,2,5,"IDW no fault"), resnofault );
    ASSERT_TRUE( hor && smooth );

    // The polygon's frame: along its long side and across it
    RefMan<Pick::Set> ps = new Pick::Set( "fault" );
    PtrMan<IOObj> ioobj = IOM().get(
		pickSet(Synth::DemoSurvey::sKeyFaultPolygon()) );
    uiString msg;
    ASSERT_TRUE( ioobj && PickSetTranslator::retrieve(*ps,ioobj.ptr(),msg) );
    ASSERT_EQ( ps->size(), 4 );
    const Coord v0 = ps->get(0).pos().coord(), v1 = ps->get(1).pos().coord();
    const Coord v3 = ps->get(3).pos().coord();
    const Coord mid( 0.5*(v0.x+ps->get(2).pos().coord().x),
		     0.5*(v0.y+ps->get(2).pos().coord().y) );
    const double len = v0.distTo( v1 ), wid = v0.distTo( v3 );
    const Coord d( (v1.x-v0.x)/len, (v1.y-v0.y)/len );
    const Coord n( (v3.x-v0.x)/wid, (v3.y-v0.y)/wid );

    const Synth::LayerModel& model = demo_->model();
    const double bin = 25.;
    Errors near, nearsmooth;
    int nrinside = 0, nrsides[2] = { 0, 0 };
    for ( od_int64 idx=0; idx<res.hs_.totalNr(); idx++ )
    {
	const BinID bid = res.hs_.atIndex( idx );
	const Coord c = SI().transform( bid );
	const double along = (c.x-mid.x)*d.x + (c.y-mid.y)*d.y;
	const double across = (c.x-mid.x)*n.x + (c.y-mid.y)*n.y;
	const float z = hor->getZ( bid );
	if ( std::fabs(along) < 0.5*len-bin && std::fabs(across) < 0.5*wid-bin )
	{
	    nrinside++;
	    EXPECT_TRUE( mIsUdf(z) ) << bid.toString().buf();
	    continue;
	}
	// Next to the long sides, well within the polygon's length
	const double out = std::fabs(across) - 0.5*wid;
	if ( std::fabs(along) > 0.35*len || out < bin || out > 4*bin )
	    continue;
	const float zs = smooth->getZ( bid );
	if ( mIsUdf(z) || mIsUdf(zs) )
	    continue;
	const double truth = model.horizonZ( ih, c );
	const int side = across > 0 ? 1 : 0;
	near.add( z - truth );
	nearsmooth.add( zs - truth );
	nrsides[side]++;
    }
    EXPECT_GT( nrinside, 20 );
    EXPECT_GT( nrsides[0], 10 );
    EXPECT_GT( nrsides[1], 10 );
    // No node next to the polygon takes the other side's Z; without the
    // polygon the throw leaks into them
    EXPECT_LT( near.max_, 0.15*model.faultThrow() )
	<< near.rms() << " / without the polygon " << nearsmooth.rms();
    EXPECT_GT( nearsmooth.max_, 0.18*model.faultThrow() );
}


// The crop polygon from the store and the grid area of a stored 3D horizon
TEST_F( GridDemo, HorizonScopeCroppedByStoredOutline )
{
    const MultiID hor3d = entry( Synth::DemoSurvey::horizonName(0),
				 EMHorizon3DTranslatorGroup::sGroupName() );
    IOPar p = par( 0, 1, orvGridder2D::Horizon, "MBA horizon scope" );
    p.set( "GridDef.ScopeHorID", hor3d );
    p.set( "GridDef.ClipPolyID", pickSet(Synth::DemoSurvey::sKeyOutline()) );
    orvGridding::RunResult res;
    RefMan<EM::Horizon3D> hor = run( p, res );
    ASSERT_TRUE( hor );

    // The area and step of the stored horizon: the whole survey, step 1
    const EM::IOObjInfo info( hor3d );
    EXPECT_EQ( res.hs_.start_, BinID(info.getInlRange().start,
				     info.getCrlRange().start) );
    EXPECT_EQ( res.hs_.stop_, BinID(info.getInlRange().stop,
				    info.getCrlRange().stop) );
    EXPECT_EQ( res.hs_.step_, BinID(1,1) );
    EXPECT_EQ( res.hs_.start_, BinID(100,300) );
    EXPECT_EQ( res.hs_.stop_, BinID(200,400) );

    // The outline is the 10%-90% box of the survey's numbers
    od_int64 nrin = 0;
    for ( od_int64 idx=0; idx<res.hs_.totalNr(); idx++ )
    {
	const BinID bid = res.hs_.atIndex( idx );
	const bool inside = bid.inl() >= 110 && bid.inl() <= 190 &&
			    bid.crl() >= 310 && bid.crl() <= 390;
	nrin += inside ? 1 : 0;
	EXPECT_EQ( !mIsUdf(hor->getZ(bid)), inside ) << bid.toString().buf();
    }
    EXPECT_EQ( res.nrdefined_, nrin );
    EXPECT_EQ( nrin, 81*81 );
}


// Contour polyline locations are samples with their own Z; nearest
// neighbour fills exactly the corners of the cells that hold one
TEST_F( GridDemo, ContourPolylineAsInput )
{
    const MultiID contour = pickSet( Synth::DemoSurvey::sKeyContour() );
    RefMan<Pick::Set> ps = new Pick::Set( "contour" );
    PtrMan<IOObj> ioobj = IOM().get( contour );
    uiString msg;
    ASSERT_TRUE( ioobj && PickSetTranslator::retrieve(*ps,ioobj.ptr(),msg) );
    ASSERT_GT( ps->size(), 3 );
    const double zc = ps->get(0).pos().z;

    IOPar p;
    p.set( "Input.Version", "7.0.0" );
    p.set( "Input.ContourPolyNr", 1 );
    p.set( "Input.ContourPolyID.0", contour );
    p.set( "GridDef.Version", "7.0.0" );
    p.set( "GridDef.ScopeType", int(orvGridder2D::BoundingBox) );
    IOPar gridpar;
    TrcKeySampling hs;
    hs.step_ = BinID( 4, 4 );
    hs.fillPar( gridpar );
    p.mergeComp( gridpar, "GridDef" );
    p.set( "GridDef.Method", orvGridder2D::MethodNames[3] );
    p.set( "Output.Name", "Contour nearest" );

    orvGridding::RunResult res;
    RefMan<EM::Horizon3D> hor = run( p, res );
    ASSERT_TRUE( hor );

    std::set<std::pair<int,int> > corners;
    const int s = 4;
    for ( int idx=0; idx<ps->size(); idx++ )
    {
	const Geom::Point2D<double> g = gridPos( ps->get(idx).pos().coord() );
	const int i0 = res.hs_.start_.inl() +
		int( std::floor((g.x-res.hs_.start_.inl())/s) ) * s;
	const int c0 = res.hs_.start_.crl() +
		int( std::floor((g.y-res.hs_.start_.crl())/s) ) * s;
	for ( int di : {0,s} )
	    for ( int dc : {0,s} )
		corners.insert( { i0+di, c0+dc } );
    }
    od_int64 nrdef = 0;
    for ( od_int64 idx=0; idx<res.hs_.totalNr(); idx++ )
    {
	const BinID bid = res.hs_.atIndex( idx );
	const float z = hor->getZ( bid );
	const bool corner = corners.count( {bid.inl(),bid.crl()} ) > 0;
	EXPECT_EQ( !mIsUdf(z), corner ) << bid.toString().buf();
	if ( mIsUdf(z) )
	    continue;
	nrdef++;
	EXPECT_NEAR( z, zc, 1e-5 ) << bid.toString().buf();
    }
    EXPECT_EQ( nrdef, od_int64(corners.size()) );
}


// Nearest neighbour on the lines fills just the corners of the grid cells
// that hold a trace, inside the hull of the lines
TEST_F( GridDemo, NearestNeighbourOnLinesFillsCellsWithTraces )
{
    orvGridding::RunResult res, ltpsres;
    RefMan<EM::Horizon3D> hor =
	run( par(0,3,orvGridder2D::ConvexHull,"Nearest lines"), res );
    RefMan<EM::Horizon3D> full =
	run( par(0,0,orvGridder2D::ConvexHull,"LTPS hull"), ltpsres );
    ASSERT_TRUE( hor && full );
    ASSERT_EQ( res.hs_, ltpsres.hs_ );

    EM::EMObject* obj = EM::EMM().loadIfNotFullyLoaded(
	entry(tiedName(0),EMHorizon2DTranslatorGroup::sGroupName()) );
    RefMan<EM::EMObject> objref( obj );
    const EM::Horizon2D* hor2d = dynamic_cast<const EM::Horizon2D*>( obj );
    ASSERT_TRUE( hor2d );
    std::set<std::pair<int,int> > corners;
    const TrcKeySampling& hs = res.hs_;
    for ( int lidx=0; lidx<hor2d->geometry().nrLines(); lidx++ )
    {
	const Pos::GeomID gid = hor2d->geometry().geomID( lidx );
	const Survey::Geometry2D* geom = Survey::GM().getGeometry(gid)->as2D();
	ASSERT_TRUE( geom );
	const StepInterval<int> trcrg = hor2d->geometry().colRange( gid );
	for ( int trc=trcrg.start; trc<=trcrg.stop; trc+=trcrg.step )
	{
	    const Geom::Point2D<double> g =
				gridPos( geom->getPosByTrcNr(trc) );
	    // Within 1e-10 of a node: that node; else the corners of its
	    // cell, a position within 1e-10 of a grid line being on it
	    const double fi = (g.x - hs.start_.inl()) / hs.step_.inl();
	    const double fc = (g.y - hs.start_.crl()) / hs.step_.crl();
	    const double ri = std::round( fi ), rc = std::round( fc );
	    const bool oni = std::fabs(fi-ri)*hs.step_.inl() < 1e-10;
	    const bool onc = std::fabs(fc-rc)*hs.step_.crl() < 1e-10;
	    const int i0 = oni ? int(ri) : int( std::floor(fi) );
	    const int c0 = onc ? int(rc) : int( std::floor(fc) );
	    const int ni = oni && onc ? 1 : 2, nc = ni;
	    for ( int di=0; di<ni; di++ )
		for ( int dc=0; dc<nc; dc++ )
		    corners.insert( { hs.start_.inl() + (i0+di)*hs.step_.inl(),
				      hs.start_.crl() + (c0+dc)*hs.step_.crl() } );
	}
    }
    od_int64 nrexpected = 0, nrdef = 0;
    for ( od_int64 idx=0; idx<hs.totalNr(); idx++ )
    {
	const BinID bid = hs.atIndex( idx );
	const bool inhull = !mIsUdf( full->getZ(bid) );
	const bool expected = inhull && corners.count({bid.inl(),bid.crl()});
	nrexpected += expected ? 1 : 0;
	nrdef += mIsUdf(hor->getZ(bid)) ? 0 : 1;
	EXPECT_EQ( !mIsUdf(hor->getZ(bid)), expected ) << bid.toString().buf();
    }
    EXPECT_EQ( nrdef, nrexpected );
    EXPECT_EQ( res.nrdefined_, nrdef );
    EXPECT_LT( nrdef, ltpsres.nrdefined_ / 3 );
}
