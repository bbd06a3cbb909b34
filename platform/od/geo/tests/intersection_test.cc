/*
 * Checks how crossings between 2D lines are found in two stages: each line is first reduced to its
 * bend points, then the crossings are sought from these and listed per line. The fixture adds
 * lines to a new survey and runs both stages, leaving the bend points and crossings in members for
 * the test to inspect. Expected points and trace numbers follow from the trace spacing and simple
 * geometry. The last test calls the bend point search directly and needs no survey.
 */
#include "seis_testutil.h"
#include "line2dintersection.h"
#include "ptrman.h"

using namespace SeisTest;

namespace
{
class Crossings : public ::testing::Test
{
protected:
    void SetUp() override	{ root_ = makeSurvey(); }

    Pos::GeomID add( Survey::Geometry2D* g )
    {
	uiString err;
	const Pos::GeomID gid = Survey::GM().addNewEntry( g, err );
	EXPECT_TRUE( gid.is2D() ) << err.getFullString();
	return gid;
    }
    Pos::GeomID addPoly( const char* nm, const TypeSet<Coord>& pts,
			 int first=1 )
    {
	auto* g = new Survey::Geometry2D( nm );
	for ( int i=0; i<pts.size(); i++ ) g->add( first+i, pts[i] );
	return add( g );
    }
    // Bend points (all positions when keepall), then the crossings.
    void run( const TypeSet<Pos::GeomID>& ids, bool keepall=false )
    {
	// Kept in a member because tests look at the bend points after run has returned. An ASSERT
	// that fails here ends run but not the calling test.
	bpf_ = new BendPointFinder2DGeomSet( ids );
	bpf_->setKeepAllPositions( keepall );
	ASSERT_TRUE( bpf_->execute() );
	Line2DInterSectionFinder finder( bpf_->bendPoints(), set_ );
	ASSERT_TRUE( finder.execute() );
    }

    BufferString	root_;
    PtrMan<BendPointFinder2DGeomSet> bpf_;
    Line2DInterSectionSet set_;
};

// Intersection of p1 + t d1 and p2 + u d2 solved by hand (Cramer).
Coord analyticCrossing( const Coord& p1, const Coord& d1, const Coord& p2,
			const Coord& d2, double& t, double& u )
{
    // Solves t*d1 - u*d2 = p2 - p1, so the directions may not be parallel, which would make det 0.
    // With p1=(0,0), d1=(1,0), p2=(5,-3), d2=(0,1): det=-1, t=-5/-1=5, u=-3/-1=3 and the point is
    // (5,0). For unit directions t and u are distances along the lines.
    const double det = -d1.x*d2.y + d2.x*d1.y;
    const double bx = p2.x - p1.x, by = p2.y - p1.y;
    t = ( -bx*d2.y + d2.x*by ) / det;
    u = ( d1.x*by - d1.y*bx ) / det;
    return Coord( p1.x + t*d1.x, p1.y + t*d1.y );
}
}

TEST_F( Crossings, StraightLinesCrossAtTheAnalyticPoint )
{
    const Coord p1( 612000.5, 6723000.25 ), p2( 612900.75, 6722400.5 );
    const double a1 = 20. * M_PI/180., a2 = 115. * M_PI/180.;
    const double s1 = 12.5, s2 = 25.;
    const Pos::GeomID l1 = add( straightLine("A",1000,1200,p1,20.,s1) );
    const Pos::GeomID l2 = add( straightLine("B",1,60,p2,115.,s2) );
    run( {l1,l2} );
    // Straight lines: only the end points are bend points.
    ASSERT_EQ( bpf_->bendPoints().size(), 2 );
    EXPECT_EQ( bpf_->bendPoints()[0]->idxs_, (TypeSet<int>{0,200}) );
    EXPECT_EQ( bpf_->bendPoints()[1]->idxs_, (TypeSet<int>{0,59}) );

    double t, u;
    const Coord exp = analyticCrossing( p1, Coord(std::cos(a1),std::sin(a1)),
			p2, Coord(std::cos(a2),std::sin(a2)), t, u );
    // Here t is about 564.6 m, or 45.2 spacings of 12.5, which gives trace 1045; u is about 874.8
    // m, or 35.0 spacings of 25, which gives trace 36.
    const int trc1 = 1000 + int(std::lround( t/s1 ));
    const int trc2 = 1 + int(std::lround( u/s2 ));
    ASSERT_EQ( set_.size(), 2 );
    ASSERT_EQ( set_[0]->geomID(), l1 );
    ASSERT_EQ( set_[0]->size(), 1 );
    ASSERT_EQ( set_[1]->size(), 1 );
    const auto& pa = set_[0]->getPoint( 0 );
    const auto& pb = set_[1]->getPoint( 0 );
    EXPECT_EQ( pa.line, l2 );
    EXPECT_EQ( pa.mytrcnr, trc1 );
    EXPECT_EQ( pa.linetrcnr, trc2 );
    EXPECT_NEAR( pa.pos.distTo(exp), 0., 1e-6 );
    EXPECT_EQ( pb.line, l1 );
    EXPECT_EQ( pb.mytrcnr, trc2 );
    EXPECT_EQ( pb.linetrcnr, trc1 );
    EXPECT_EQ( set_.totalNrPoints(), 2 );
}

TEST_F( Crossings, GridOfLinesListsEveryCrossingUnderBothLines )
{
    // Five north-south and four east-west lines, 10 m trace spacing.
    TypeSet<Pos::GeomID> ids;
    // The odd 3 m here and 1 m in the next loop keep the crossings off the trace positions and off
    // the midpoints between them, so the nearest trace is never in doubt. NS 0 meets EW 0 at
    // (1003,521): 21 m along NS is trace 3, and 53 m along EW is trace 506.
    for ( int i=0; i<5; i++ )
	ids.add( add(straightLine(BufferString("NS",i).buf(),1,101,
			Coord(1000.+i*200.+3.,500.),90.,10.)) );
    for ( int j=0; j<4; j++ )
	ids.add( add(straightLine(BufferString("EW",j).buf(),501,611,
			Coord(950.,520.+j*250.+1.),0.,10.)) );
    run( ids );
    ASSERT_EQ( set_.size(), 9 );
    for ( int i=0; i<5; i++ )
    {
	const Line2DInterSection& lis = *set_[i];
	ASSERT_EQ( lis.size(), 4 ) << i;
	for ( int j=0; j<4; j++ )
	{
	    // Sorted along the line: the j-th crossing is EW line j.
	    const auto& p = lis.getPoint( j );
	    EXPECT_EQ( p.line, ids[5+j] );
	    EXPECT_NEAR( p.pos.x, 1000.+i*200.+3., 1e-9 );
	    EXPECT_NEAR( p.pos.y, 520.+j*250.+1., 1e-9 );
	    EXPECT_EQ( p.mytrcnr, 1 + (int)std::lround((20.+j*250.+1.)/10.) );
	    EXPECT_EQ( p.linetrcnr, 501 + (int)std::lround((50.+i*200.+3.)/10.) );
	}
    }
    // Parallel lines add nothing, so an EW line has just its five NS crossings.
    for ( int j=0; j<4; j++ )
	EXPECT_EQ( set_[5+j]->size(), 5 );
}

// The point in at is compared only if nrcrossings is 1; for other counts it stays a default Coord.
struct PairCase
{
    const char* what;
    TypeSet<Coord> a, b;
    int nrcrossings;
    Coord at;
};

class CrossingPairs : public Crossings,
		      public ::testing::WithParamInterface<PairCase> {};

TEST_P( CrossingPairs, BehaveAtTheEdges )
{
    const PairCase& c = GetParam();
    const Pos::GeomID la = addPoly( "PA", c.a );
    const Pos::GeomID lb = addPoly( "PB", c.b, 101 );
    // Keeping all positions turns each inner point into a segment end. A crossing at such a point
    // touches two segments of the same line and must still be reported once.
    run( {la,lb}, true );
    ASSERT_EQ( set_.size(), 2 );
    EXPECT_EQ( set_[0]->size(), c.nrcrossings ) << c.what;
    EXPECT_EQ( set_[1]->size(), c.nrcrossings ) << c.what;
    if ( c.nrcrossings == 1 )
    {
	EXPECT_NEAR( set_[0]->getPoint(0).pos.distTo(c.at), 0., 1e-9 )
	    << c.what;
    }
}

// Touching counts as crossing, also at an end point, but overlapping along the same straight line
// does not. In the last case the line y=5 cuts both slopes, at x=5 and x=15.
INSTANTIATE_TEST_SUITE_P( Cases, CrossingPairs, ::testing::Values(
    PairCase{ "parallel", {Coord(0,0),Coord(10,0),Coord(20,0)},
	      {Coord(0,5),Coord(10,5),Coord(20,5)}, 0, Coord() },
    PairCase{ "collinear overlap", {Coord(0,0),Coord(10,0),Coord(20,0)},
	      {Coord(5,0),Coord(15,0),Coord(25,0)}, 0, Coord() },
    PairCase{ "boxes overlap, no crossing",
	      {Coord(0,0),Coord(10,10),Coord(20,20)},
	      {Coord(10,0),Coord(15,4),Coord(20,8)}, 0, Coord() },
    PairCase{ "far apart", {Coord(0,0),Coord(10,0)},
	      {Coord(100,100),Coord(100,200)}, 0, Coord() },
    PairCase{ "end touches the other line (T)",
	      {Coord(0,0),Coord(10,0),Coord(20,0)},
	      {Coord(7,-20),Coord(7,-10),Coord(7,0)}, 1, Coord(7,0) },
    PairCase{ "shared end points", {Coord(0,0),Coord(10,0)},
	      {Coord(10,0),Coord(10,10)}, 1, Coord(10,0) },
    PairCase{ "through a shared vertex",
	      {Coord(0,0),Coord(10,0),Coord(20,0)},
	      {Coord(10,-10),Coord(10,0),Coord(10,10)}, 1, Coord(10,0) },
    PairCase{ "through a vertex of one line only",
	      {Coord(0,-5),Coord(5,0),Coord(10,-5)},
	      {Coord(0,0),Coord(10,0)}, 1, Coord(5,0) },
    PairCase{ "twice", {Coord(0,0),Coord(10,10),Coord(20,0)},
	      {Coord(-5,5),Coord(25,5)}, 2, Coord() } ) );

TEST_F( Crossings, TiesTakeTheLowerTraceNumber )
{
    // B crosses A exactly halfway between A's traces 3 and 4.
    const Pos::GeomID la = add( straightLine("A",1,10,Coord(0,0),0.,10.) );
    const Pos::GeomID lb = addPoly( "B", {Coord(25,-10),Coord(25,10)}, 7 );
    run( {la,lb} );
    ASSERT_EQ( set_[0]->size(), 1 );
    EXPECT_EQ( set_[0]->getPoint(0).mytrcnr, 3 );
    // And B's crossing, halfway between its traces 7 and 8, takes 7.
    EXPECT_EQ( set_[0]->getPoint(0).linetrcnr, 7 );
}

TEST_F( Crossings, BentLineBendsAndCrossings )
{
    // Trace spacing 10: east 30 traces, north-east 20, north 25; a small
    // wiggle below the tolerance (1 m) on the first leg.
    auto* g = new Survey::Geometry2D( "Bent" );
    Coord p( 1000, 1000 );
    int nr = 1;
    const double d45 = std::sqrt( 0.5 );
    // The first leg takes indices 0 to 29, the second 30 to 49 and the third 50 to 75, as its loop
    // includes the end. Each leg leaves p at the next kink, so trace 31 is the first kink and
    // trace 51 the second.
    for ( int i=0; i<30; i++, nr++ )
	{ g->add( nr, p + Coord(0,(i%2)*0.3) ); p = p + Coord(10,0); }
    for ( int i=0; i<20; i++, nr++ )
	{ g->add( nr, p ); p = p + Coord(10*d45,10*d45); }
    for ( int i=0; i<=25; i++, nr++ )
	{ g->add( nr, p ); p = p + Coord(0,10); }
    const Pos::GeomID lbent = add( g );
    const Coord kink1( 1300, 1000 );
    const Coord kink2 = kink1 + Coord( 200*d45, 200*d45 );
    // A straight line across the middle leg, perpendicular through the
    // point 87.5 m along it.
    const Coord mid = kink1 + Coord( 87.5*d45, 87.5*d45 );
    const Pos::GeomID lx = addPoly( "Cross",
	{ mid + Coord(-30*d45,30*d45), mid + Coord(70*d45,-70*d45) } );
    run( {lbent,lx} );
    ASSERT_EQ( bpf_->bendPoints().size(), 2 );
    EXPECT_EQ( bpf_->bendPoints()[0]->idxs_, (TypeSet<int>{0,30,50,75}) );
    const auto* geom = Survey::GM().getGeometry( lbent )->as2D();
    // Steps of 10 from whole numbers are exact, so this kink compares equal; the diagonal steps
    // round, so the next one needs a tolerance.
    EXPECT_EQ( geom->getPosByTrcNr(31), kink1 );
    EXPECT_NEAR( geom->getPosByTrcNr(51).distTo(kink2), 0., 1e-9 );
    ASSERT_EQ( set_[0]->size(), 1 );
    const auto& pt = set_[0]->getPoint( 0 );
    EXPECT_NEAR( pt.pos.distTo(mid), 0., 1e-6 );
    EXPECT_EQ( pt.mytrcnr, 31 + 9 );	// 87.5 m: nearer trace 9 than 8
    EXPECT_EQ( pt.linetrcnr, 1 );	// B's first point is 30 m away

    // Keeping every position changes nothing for the crossing.
    Line2DInterSectionSet all;
    BendPointFinder2DGeomSet keep( TypeSet<Pos::GeomID>{lbent,lx} );
    keep.setKeepAllPositions( true );
    ASSERT_TRUE( keep.execute() );
    EXPECT_EQ( keep.bendPoints()[0]->idxs_.size(), 76 );
    Line2DInterSectionFinder f2( keep.bendPoints(), all );
    ASSERT_TRUE( f2.execute() );
    ASSERT_EQ( all[0]->size(), 1 );
    EXPECT_EQ( all[0]->getPoint(0).mytrcnr, pt.mytrcnr );
    EXPECT_NEAR( all[0]->getPoint(0).pos.distTo(mid), 0., 1e-6 );
}

TEST( BendPoints, DouglasPeuckerOnAClosedForm )
{
    // A zigzag with amplitude 5 every 10 points: every apex is kept at
    // tolerance 1, none at tolerance 6.
    TypeSet<Coord> pts;
    // The height rises from 0 to 5 at i=10, falls to 0 at i=20 and repeats, so the peaks are at 10
    // and 30. At tolerance 6 no point is far enough from the line between the ends, the largest
    // distance being 5.
    for ( int i=0; i<=40; i++ )
	pts.add( Coord( i, (i%20 < 10 ? i%10 : 10 - i%10) * 0.5 ) );
    TypeSet<int> idxs;
    Survey::findBendPoints( pts, 1., idxs );
    EXPECT_EQ( idxs, (TypeSet<int>{0,10,20,30,40}) );
    Survey::findBendPoints( pts, 6., idxs );
    EXPECT_EQ( idxs, (TypeSet<int>{0,40}) );
    Survey::findBendPoints( TypeSet<Coord>{Coord(1,1)}, 1., idxs );
    EXPECT_EQ( idxs, (TypeSet<int>{0}) );
    // Since idxs still holds 0 from the call before, empty input has to clear it.
    Survey::findBendPoints( TypeSet<Coord>(), 1., idxs );
    EXPECT_TRUE( idxs.isEmpty() );
}
