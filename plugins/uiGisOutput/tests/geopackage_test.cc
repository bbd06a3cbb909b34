// uiGeopackageWriter on the demo survey: the file as ogrinfo, GDAL's feature
// reader and GDAL's GeoPackage validator see it; appending; refused inputs.

#include "uigeopackagewriter.h"
#include "gisoutputexport.h"
#include "gisoutputlibloc.h"

#include "gistestutil.h"

#include "crs.h"
#include "demosurvey.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "ioman.h"
#include "ptrman.h"
#include "pickset.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include "welldata.h"

using namespace GisTest;

namespace
{

// Quotes of both kinds, a semicolon and spaces, so that a layer name pasted into SQL without
// proper quoting would break the statement. It must not contain '|', at which dumpGpkg splits its
// lines.
const char* sLayer = "it's \"H1\"; zvals";

// One row of a layer. The values keep the dump's text form, in which strings stand in single
// quotes, so the tests compare with text such as 'Well A' including its quotes.
struct Feature
{
    std::string			type_;
    std::vector<Coord>		pts_;		// rings joined
    std::map<std::string,std::string> vals_;
};

struct Layer
{
    std::string			type_;
    // Stays -1 when the dump gives features but no layer line, which no expected count can match.
    int				count_ = -1;
    std::string			srs_;
    std::string			fields_;
    std::vector<Feature>	feats_;
};


// Turns the dump's lines into layers by name. For example "feature|x|T|0 0;5 0/9 9|n='A'" adds to
// layer x a feature of type T with the points (0,0), (5,0) and (9,9) and the value 'A' under n.
// Lines of another kind, or with too few parts, are passed over. The caller has to check rc before
// trusting the map.
std::map<std::string,Layer> dumpGpkg( const std::string& fnm, int& rc )
{
    std::map<std::string,Layer> res;
    for ( const auto& line : oracle("gis_gpkg_dump.py",fnm,rc) )
    {
	const auto parts = split( line, '|' );
	if ( parts.size() >= 6 && parts[0] == "layer" )
	{
	    Layer& lyr = res[parts[1]];
	    lyr.type_ = parts[2];
	    lyr.count_ = std::stoi( parts[3] );
	    lyr.srs_ = parts[4];
	    lyr.fields_ = parts[5];
	}
	else if ( parts.size() >= 4 && parts[0] == "feature" )
	{
	    Feature feat;
	    feat.type_ = parts[2];
	    for ( auto ring : split(parts[3],'/') )
		for ( const auto& pt : split(ring,';') )
		{
		    const auto xy = split( pt, ' ' );
		    double x = 0, y = 0;
		    // A pair that does not parse is dropped, so it shows up as a wrong point count in the
		    // tests that compare sizes.
		    if ( xy.size() == 2 && OD::parseNum(xy[0].c_str(),x)
		      && OD::parseNum(xy[1].c_str(),y) )
			feat.pts_.push_back( Coord(x,y) );
		}
	    for ( size_t idx=4; idx<parts.size(); idx++ )
	    {
		const size_t eq = parts[idx].find( '=' );
		// The split is at the first '=', so a value may contain more of them. An item without one
		// gets its whole text as both key and value, because npos+1 wraps to 0.
		feat.vals_[parts[idx].substr(0,eq)] = parts[idx].substr(eq+1);
	    }
	    res[parts[1]].feats_.push_back( feat );
	}
    }
    return res;
}


//! Per layer of "ogrinfo -ro -al -so": geometry, feature count, CRS name
std::map<std::string,std::map<std::string,std::string>> ogrinfo(
					const std::string& fnm, int& rc )
{
    std::string out;
    rc = run( "ogrinfo -ro -al -so " + shellQuote(fnm), out );
    std::map<std::string,std::map<std::string,std::string>> res;
    std::string cur;
    for ( const auto& line : splitLines(out) )
    {
	// Prefix match: val receives the rest of the line on a match and is left alone otherwise. A
	// line shorter than the key simply does not match.
	auto value = [&]( const char* key, std::string& val )
	{
	    const std::string k( key );
	    if ( line.compare(0,k.size(),k) != 0 ) return false;
	    val = line.substr( k.size() );
	    return true;
	};
	std::string val;
	// The lines after a layer name belong to that layer until the next name. For the CRS the first
	// PROJCRS line counts, cut at the closing quote: PROJCRS["WGS 84 / UTM zone 31N", gives WGS 84
	// / UTM zone 31N.
	if ( value("Layer name: ",val) )
	    cur = val;
	else if ( value("Geometry: ",val) )
	    res[cur]["geometry"] = val;
	else if ( value("Feature Count: ",val) )
	    res[cur]["count"] = val;
	else if ( value("PROJCRS[\"",val) && !res[cur].count("crs") )
	    res[cur]["crs"] = val.substr( 0, val.find('"') );
    }
    return res;
}


std::string pyFloat( float v )
{
    // How Python prints a float column value: the double's shortest repr
    std::string out;
    // Widening comes before printing, so the digits are those of the double: 0.1f becomes
    // 0.10000000149011612 and not 0.1.
    run( shellQuote(ORV_PYTHON) + " -c 'import sys; print(repr(float(sys.argv[1])))' "
	 + OD::numText(double(v)), out );
    // Python's print ends its output with a line break, which would spoil the text comparison.
    while ( !out.empty() && (out.back() == '\n' || out.back() == '\r') )
	out.pop_back();
    return out;
}


// The demo survey is built once and shared by the tests. As some of them make a survey with
// another CRS current, the original is put back before and after each test. A failure in the
// shared setup is kept as text and reported by every SetUp.
struct GpkgFixture : ::testing::Test
{
    static void SetUpTestSuite()
    {
	// Done before any export, since the writer depends on the SQLite extension. Null means
	// success; on failure the survey is not built at all.
	const char* libres = GisOutput::setGpkgLibLocation();
	if ( libres )
	    { setuperr_ = new BufferString( libres ); return; }
	Synth::DemoSetup su;
	// Gives 21 inlines (100 to 140 in steps of 2) by 41 crosslines (300 to 340).
	su.inlrg_ = StepInterval<int>( 100, 140, 2 );
	su.crlrg_ = StepInterval<int>( 300, 340, 1 );
	su.binsize_ = 50.;
	demo_ = new Synth::DemoSurvey( su );
	root_ = new BufferString( File::makeTempDir("gisgpkg") );
	if ( !demo_->build(root_->buf(),"Demo") )
	    { setuperr_ = new BufferString( demo_->errMsg() ); return; }
	// Copied after build, when the demo survey is the current one.
	survey_ = new SurveyInfo( SI() );
    }
    static void TearDownTestSuite()
    {
	// The setup may have stopped before the folder was made. The deletes need no such check, as
	// deleting null does nothing.
	if ( root_ ) File::removeDir( root_->buf() );
	delete root_; delete demo_; delete survey_; delete setuperr_;
    }
    void SetUp() override
    {
	// A fatal failure here makes GoogleTest skip the test body, so the bodies can rely on the demo
	// survey and on survey_.
	ASSERT_FALSE( setuperr_ ) << setuperr_->buf();
	Survey::setCurrentInfo( *survey_ );
    }
    void TearDown() override
    {
	// GoogleTest calls TearDown even after a fatal failure in SetUp, and then survey_ can still be
	// null.
	if ( survey_ ) Survey::setCurrentInfo( *survey_ );
    }

    static GisOutput::ExportSelection selectAll()
    {
	GisOutput::ExportSelection sel;
	BufferString err;
	// EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
	// void.
	EXPECT_TRUE( GisOutput::selectAll(sel,sLayer,
		     Synth::DemoSurvey::horizonName(0),
		     Synth::DemoSurvey::horizon2DName(0),err) ) << err;
	return sel;
    }

    // The callers own the result and hold it in a PtrMan.
    static IOObj* entry( const IOObjContext& ctxt, const char* nm )
    { return IOM().getLocal( nm, ctxt.trgroup_ ); }

    static Synth::DemoSurvey*	demo_;
    static BufferString*	root_;
    static SurveyInfo*		survey_;
    static BufferString*	setuperr_;
};

// Null until SetUpTestSuite fills them, which the null checks in the fixture rely on.
Synth::DemoSurvey* GpkgFixture::demo_ = nullptr;
BufferString* GpkgFixture::root_ = nullptr;
SurveyInfo* GpkgFixture::survey_ = nullptr;
BufferString* GpkgFixture::setuperr_ = nullptr;

} // namespace


// Counts what the data store holds without using the exporter, and compares that with what ogrinfo
// reports for the file.
TEST_F( GpkgFixture, DemoExportLayersCountsTypesAndCRS )
{
    GpkgTest::ScratchDir dir;
    const std::string fnm = dir.file( "demo.gpkg" );
    // Made before the export, so that it is there to catch errors logged by the writer.
    OD::LogRecorder log;
    // Starts at -1, so the 0 expected below shows that the export has set it.
    int nrfail = -1;
    BufferString err;
    ASSERT_TRUE( GisOutput::writeGeopackage(fnm.c_str(),false,selectAll(),
					    nrfail,err) ) << err;
    EXPECT_EQ( nrfail, 0 );
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE( log.errors().empty() ) << log.errors().front();

    // Expected counts, from the data store
    int nrstations = 0;
    BufferStringSet linenms; TypeSet<Pos::GeomID> gids;
    Survey::GM().getList( linenms, gids );
    for ( const auto& gid : gids )
	nrstations += Survey::GM().getGeometry(gid)->as2D()->data().size();
    int nrmarkers = 0;
    for ( const char* wnm : { "Well A", "Well B" } )
    {
	PtrMan<IOObj> ioobj = entry( WellTranslatorGroup::ioContext(), wnm );
	ASSERT_TRUE( ioobj );
	nrmarkers += Well::MGR().get( ioobj->key() )->markers().size();
    }
    // Without this, an export that lost its markers could pass as a match of 0 with 0.
    ASSERT_GT( nrmarkers, 0 );
    int nrhorpts = 0;
    {
	PtrMan<IOObj> h3 = entry( EMHorizon3DTranslatorGroup::ioContext(),
				  Synth::DemoSurvey::horizonName(0) );
	RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( h3->key() );
	auto* hor = dynamic_cast<EM::Horizon3D*>( obj.ptr() );
	ASSERT_TRUE( hor );
	const TrcKeySampling tks = hor->range();
	// Undefined nodes are left out of the count, as the layer should have points just for nodes
	// with a Z.
	for ( od_int64 idx=0; idx<tks.totalNr(); idx++ )
	    nrhorpts += mIsUdf(hor->getZ(tks.atIndex(idx))) ? 0 : 1;
	PtrMan<IOObj> h2 = entry( EMHorizon2DTranslatorGroup::ioContext(),
				  Synth::DemoSurvey::horizon2DName(0) );
	RefMan<EM::EMObject> obj2 = EM::EMM().loadIfNotFullyLoaded( h2->key() );
	auto* hor2 = dynamic_cast<EM::Horizon2D*>( obj2.ptr() );
	ASSERT_TRUE( hor2 );
	// Added to the same counter, because the 2D horizon goes into the same layer as the 3D one.
	// Trace numbers run over the line's own range and step.
	for ( const auto& gid : gids )
	{
	    const StepInterval<int> rg = hor2->geometry().colRange( gid );
	    for ( int trc=rg.start; trc<=rg.stop; trc+=rg.step )
		nrhorpts += mIsUdf(hor2->getZ(gid,trc)) ? 0 : 1;
	}
    }

    struct Exp { const char* layer; const char* geom; int count; };
    // The pick sets of the selection end up in two layers by geometry: one open polyline and two
    // closed polygons. The horizon layer holds the 3D and 2D points together.
    const Exp exps[] = {
	{ "survey", "Polygon", 1 },
	{ "lines2d", "Line String", gids.size() },
	{ "stations2d", "Point", nrstations },
	{ "random_lines", "Line String", 2 },
	{ "wells", "Point", 2 },
	{ "well_tracks", "Line String", 2 },
	{ "well_markers", "Point", nrmarkers },
	{ "polylines", "Line String", 1 },
	{ "polygons", "Polygon", 2 },
	{ sLayer, "Point", nrhorpts } };

    int rc = 0;
    const auto info = ogrinfo( fnm, rc );
    ASSERT_EQ( rc, 0 );
    // Catches layers too many; the loop below catches missing ones.
    EXPECT_EQ( info.size(), sizeof(exps)/sizeof(exps[0]) );
    for ( const Exp& exp : exps )
    {
	// Fatal, since at() would throw for a layer that is not there.
	ASSERT_TRUE( info.count(exp.layer) ) << exp.layer;
	const auto& lyr = info.at( exp.layer );
	EXPECT_EQ( lyr.at("geometry"), exp.geom ) << exp.layer;
	EXPECT_EQ( lyr.at("count"), std::to_string(exp.count) ) << exp.layer;
	EXPECT_EQ( lyr.at("crs"), "WGS 84 / UTM zone 31N" ) << exp.layer;
    }

    std::string out;
    EXPECT_EQ( GpkgTest::validate(fnm,out), 0 ) << out;
}


// Compares rows of the written layers with the objects they came from, read back through the data
// store. Numbers are compared as the text Python prints, so a change of precision on the way would
// show.
TEST_F( GpkgFixture, DemoExportValues )
{
    GpkgTest::ScratchDir dir;
    const std::string fnm = dir.file( "values.gpkg" );
    int nrfail = -1;
    BufferString err;
    ASSERT_TRUE( GisOutput::writeGeopackage(fnm.c_str(),false,selectAll(),
					    nrfail,err) ) << err;
    int rc = 0;
    const auto layers = dumpGpkg( fnm, rc );
    ASSERT_EQ( rc, 0 );
    for ( const auto& lyr : layers )
	EXPECT_EQ( lyr.second.srs_, "EPSG:32631" ) << lyr.first;

    // Survey outline: corners 0, 1, 3, 2 and back
    const Layer& surv = layers.at( "survey" );
    ASSERT_EQ( surv.feats_.size(), 1u );
    const TrcKeySampling tks = SI().sampling( false ).hsamp_;
    // The order goes round the edge, so the ring does not cross itself. With inlines 100 to 140
    // and crosslines 300 to 340 it visits 100/300, 100/340, 140/340, 140/300 and 100/300 again.
    const BinID corners[] = { tks.start_, BinID(tks.start_.inl(),tks.stop_.crl()),
			      tks.stop_, BinID(tks.stop_.inl(),tks.start_.crl()),
			      tks.start_ };
    ASSERT_EQ( surv.feats_[0].pts_.size(), 5u );
    for ( int idx=0; idx<5; idx++ )
	EXPECT_EQ( surv.feats_[0].pts_[idx], SI().transform(corners[idx]) );
    EXPECT_EQ( surv.feats_[0].vals_.at("name"),
	       "'" + GetSurveyName().stdStr() + "'" );

    // Wells: surface position, identifier and type index
    const Layer& wells = layers.at( "wells" );
    ASSERT_EQ( wells.feats_.size(), 2u );
    PtrMan<IOObj> wa = entry( WellTranslatorGroup::ioContext(), "Well A" );
    RefMan<Well::Data> wd = Well::MGR().get( wa->key() );
    // The checks below expect Well A to be the first row, and its markers to come first in the
    // marker layer.
    const Feature& wf = wells.feats_[0];
    EXPECT_EQ( wf.vals_.at("name"), "'Well A'" );
    EXPECT_EQ( wf.vals_.at("uwid"), "'DEMO-0001'" );
    EXPECT_EQ( wf.vals_.at("status"), "1" );	// oil well, second type
    ASSERT_EQ( wf.pts_.size(), 1u );
    EXPECT_EQ( wf.pts_[0], wd->info().surfaceCoord() );

    // Markers: position on the track, depths unconverted
    const Layer& mrk = layers.at( "well_markers" );
    EXPECT_EQ( mrk.fields_, "name,marker,md(m),tvdss(m)" );
    ASSERT_FALSE( mrk.feats_.empty() );
    const Well::Marker& m0 = wd->markers().get( 0 );
    // The marker stores a depth along the hole; the track turns that into a position, whose z is
    // the expected tvdss value.
    const Coord3 mpos = wd->track().getPos( m0.dah() );
    const Feature& mf = mrk.feats_[0];
    EXPECT_EQ( mf.vals_.at("marker"), "'" + m0.name().stdStr() + "'" );
    EXPECT_EQ( mf.vals_.at("md(m)"), pyFloat(m0.dah()) );
    EXPECT_EQ( mf.vals_.at("tvdss(m)"), pyFloat(float(mpos.z)) );
    EXPECT_EQ( mf.pts_[0], mpos.coord() );

    // Tracks: every point
    EXPECT_EQ( layers.at("well_tracks").feats_[0].pts_.size(),
	       size_t(wd->track().size()) );

    // Closed polygons get their first location again; polylines do not
    const Layer& polys = layers.at( "polygons" );
    ASSERT_EQ( polys.feats_.size(), 2u );
    EXPECT_EQ( polys.feats_[0].vals_.at("name"), "'Outline polygon'" );
    ASSERT_EQ( polys.feats_[0].pts_.size(), 5u );
    EXPECT_EQ( polys.feats_[0].pts_.front(), polys.feats_[0].pts_.back() );
    const Layer& plines = layers.at( "polylines" );
    ASSERT_EQ( plines.feats_.size(), 1u );
    EXPECT_EQ( plines.feats_[0].vals_.at("name"), "'Contour polyline'" );
    EXPECT_EQ( plines.feats_[0].pts_.size(), 12u );

    // Stations: line name and trace number at the trace's position
    const Layer& st = layers.at( "stations2d" );
    const Survey::Geometry2D* g0 = Survey::GM().getGeometry( "Line A" )->as2D();
    ASSERT_TRUE( g0 );
    // The first trace of the line stands for the first row of the station layer.
    const auto& pos0 = g0->data().positions()[0];
    EXPECT_EQ( st.feats_[0].vals_.at("line_name"), "'Line A'" );
    EXPECT_EQ( st.feats_[0].vals_.at("station"), std::to_string(pos0.nr_) );
    EXPECT_EQ( st.feats_[0].pts_[0], pos0.coord_ );
    EXPECT_EQ( layers.at("lines2d").feats_[0].pts_.size(),
	       size_t(g0->data().size()) );

    // Random lines: nodes through the survey transform
    const Layer& rl = layers.at( "random_lines" );
    ASSERT_EQ( rl.feats_.size(), 2u );
    EXPECT_EQ( rl.feats_[0].vals_.at("line_name"), "'Random line 1'" );
    ASSERT_EQ( rl.feats_[0].pts_.size(), 3u );
    const StepInterval<int> ir = SI().inlRange(), cr = SI().crlRange();
    // Five steps in from the survey's first node: with inlines from 100 in steps of 2 and
    // crosslines from 300 in steps of 1, that is 110/305.
    EXPECT_EQ( rl.feats_[0].pts_[0],
	       SI().transform(BinID(ir.start+ir.step*5,cr.start+cr.step*5)) );

    // Horizon: the first 3D node, Z in milliseconds
    PtrMan<IOObj> h3 = entry( EMHorizon3DTranslatorGroup::ioContext(),
			      Synth::DemoSurvey::horizonName(0) );
    RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( h3->key() );
    auto* hor = dynamic_cast<EM::Horizon3D*>( obj.ptr() );
    ASSERT_TRUE( hor );
    const Layer& hl = layers.at( sLayer );
    EXPECT_EQ( hl.fields_, "zvals" );
    const BinID first = hor->range().start_;
    bool found = false;
    // The node is looked up by position, so the test does not depend on the order of the rows.
    for ( const Feature& f : hl.feats_ )
    {
	if ( !(f.pts_[0] == SI().transform(first)) )
	    continue;
	// Without this flag the test would pass when no row lies at the node.
	found = true;
	// Multiplied in float before widening, so the expected text carries the rounding of a float
	// product; 1.2 s gives 1200 ms.
	EXPECT_EQ( f.vals_.at("zvals"), pyFloat(hor->getZ(first)*1000.f) );
	EXPECT_GT( hor->getZ(first), 0.1f );	// seconds, not ms
    }
    EXPECT_TRUE( found );
}


// Runs four exports to one file: a full one, an append that fits, an append whose marker columns
// do not fit, and a replacement. The order matters, since each stage checks counts left by the one
// before.
TEST_F( GpkgFixture, AppendingAddsRowsAndKeepsOneSRS )
{
    GpkgTest::ScratchDir dir;
    const std::string fnm = dir.file( "append.gpkg" );
    GisOutput::ExportSelection sel = selectAll();
    int nrfail = -1;
    BufferString err;
    ASSERT_TRUE( GisOutput::writeGeopackage(fnm.c_str(),false,sel,
					    nrfail,err) ) << err;

    int rc = 0;
    // Taken from the file itself, as the base for the doubled count after appending.
    const int nrmarkers = dumpGpkg( fnm, rc ).at("well_markers").count_;
    GisOutput::ExportSelection wellsonly;
    // Tracks stay off, so this append concerns just the wells and markers layers.
    wellsonly.wells_ = sel.wells_;
    wellsonly.markers_ = true;
    ASSERT_TRUE( GisOutput::writeGeopackage(fnm.c_str(),true,wellsonly,
					    nrfail,err) ) << err;
    EXPECT_EQ( nrfail, 0 );

    const auto layers = dumpGpkg( fnm, rc );
    ASSERT_EQ( rc, 0 );
    // The same 2 wells are added again: appending does not look for rows that are already there.
    EXPECT_EQ( layers.at("wells").count_, 4 );
    EXPECT_EQ( layers.at("well_markers").count_, 2*nrmarkers );
    EXPECT_EQ( layers.at("survey").count_, 1 );
    // Still the ten layers of the first export, so appending reused the existing tables.
    EXPECT_EQ( layers.size(), 10u );

    // A reused table keeps its columns: feet names do not fit the metre
    // table, and the step says so instead of writing anything
    OD::LogRecorder log;
    wellsonly.feet_ = true;
    ASSERT_TRUE( GisOutput::writeGeopackage(fnm.c_str(),true,wellsonly,
					    nrfail,err) ) << err;
    // One failure, for the marker step; the wells step of the same run has nothing against the new
    // unit setting.
    EXPECT_EQ( nrfail, 1 );
    EXPECT_TRUE( log.hasError("uiGeopackageWriter::writeWellMarkers - "
			      "creation of output statement failed.") );
    EXPECT_EQ( dumpGpkg(fnm,rc).at("well_markers").count_, 2*nrmarkers );

    GpkgTest::RawDB db( fnm );
    // The later exports use the same CRS, so its row has to be reused and not repeated.
    EXPECT_EQ( db.one("SELECT count(*) FROM gpkg_spatial_ref_sys "
		      "WHERE srs_id = 32631"), "1" );
    std::string out;
    // The file has to remain a valid GeoPackage after a step that failed, too.
    EXPECT_EQ( GpkgTest::validate(fnm,out), 0 ) << out;

    // Not appending replaces the file
    GisOutput::ExportSelection surveyonly;
    surveyonly.survey_ = true;
    ASSERT_TRUE( GisOutput::writeGeopackage(fnm.c_str(),false,surveyonly,
					    nrfail,err) ) << err;
    const auto fresh = dumpGpkg( fnm, rc );
    EXPECT_EQ( fresh.size(), 1u );
    EXPECT_TRUE( fresh.count("survey") );
}


TEST_F( GpkgFixture, FeetOnlyRenamesMarkerColumns )
{
    GpkgTest::ScratchDir dir;
    GisOutput::ExportSelection sel;
    sel.wells_ = selectAll().wells_;
    sel.markers_ = true;
    // Index 0 holds the export with feet_ off and index 1 the one with feet_ on, each written to a
    // file of its own.
    std::map<std::string,Layer> res[2];
    for ( int feet=0; feet<2; feet++ )
    {
	sel.feet_ = feet;
	const std::string fnm = dir.file( feet ? "ft.gpkg" : "m.gpkg" );
	int nrfail = -1, rc = 0;
	BufferString err;
	ASSERT_TRUE( GisOutput::writeGeopackage(fnm.c_str(),false,sel,nrfail,
						err) ) << err;
	res[feet] = dumpGpkg( fnm, rc );
	ASSERT_EQ( rc, 0 );
    }
    EXPECT_EQ( res[1].at("well_markers").fields_,
	       "name,marker,md(ft),tvdss(ft)" );
    const auto& m = res[0].at("well_markers").feats_;
    const auto& ft = res[1].at("well_markers").feats_;
    // Fatal, because the loop uses the indices of m in ft as well.
    ASSERT_EQ( m.size(), ft.size() );
    for ( size_t idx=0; idx<m.size(); idx++ )
    {
	EXPECT_EQ( m[idx].vals_.at("md(m)"), ft[idx].vals_.at("md(ft)") );
	EXPECT_EQ( m[idx].vals_.at("tvdss(m)"), ft[idx].vals_.at("tvdss(ft)") );
    }
}


// ---- Refused inputs: a message in the error log and no file made

TEST_F( GpkgFixture, RefusedInputsLeaveNoFile )
{
    // msg is a part of the expected text, which has to appear both in the returned message and in
    // the error log.
    struct Case { const char* name; const Coords::CoordSystem* crs;
		  const char* file; bool append; const char* msg; };
    // The first two cases fail on the CRS check. The next two have the survey's own CRS, so their
    // failure must come from opening the file. In the last one the code cannot serve as a number
    // in the file's CRS table.
    const Case cases[] = {
	{ "no CRS", nullptr, "a.gpkg", false,
	  "uiGeopackageWriter::uiGeopackageWriter - not a projected CRS: none" },
	{ "geographic CRS", Coords::getCoordSystem("EPSG","4326"), "b.gpkg",
	  false, "not a projected CRS: EPSG:4326 WGS 84" },
	{ "missing folder", survey_->getCoordSystem(), "nodir/c.gpkg", false,
	  "GeopackageWriter::open failed with error: " },
	{ "append to nothing", survey_->getCoordSystem(), "d.gpkg", true,
	  "GeopackageWriter::open failed with error: " },
	{ "non-numeric code", Coords::getCoordSystem("ESRI","LOCAL_A"),
	  "e.gpkg", false, "setting CRS in output file failed" } };
    for ( const Case& tc : cases )
    {
	// A new folder for each case, so that an empty one at the end tells about this case alone.
	GpkgTest::ScratchDir dir;
	// A changed copy: survey_ itself stays as it was, for TearDown to restore.
	SurveyInfo si( *survey_ );
	si.setCoordSystem( tc.crs );
	Survey::setCurrentInfo( si );
	OD::LogRecorder log;
	GisOutput::ExportSelection sel;
	// Gives the run something to write, so an empty folder is not just the result of an empty
	// selection.
	sel.survey_ = true;
	int nrfail = -1;
	BufferString err;
	EXPECT_FALSE( GisOutput::writeGeopackage(dir.file(tc.file).c_str(),
			tc.append,sel,nrfail,err) ) << tc.name;
	EXPECT_TRUE( err.contains(tc.msg) ) << tc.name << ": " << err;
	EXPECT_TRUE( log.hasError(tc.msg) ) << tc.name;
	// Looks at the folder and not at one file name, so leftover temporary files would be found as
	// well.
	EXPECT_TRUE( GpkgTest::fs::is_empty(dir.path()) ) << tc.name;
    }
}


TEST_F( GpkgFixture, AppendRefusesLayerOfOtherCRS )
{
    GpkgTest::ScratchDir dir;
    const std::string fnm = dir.file( "mixed.gpkg" );
    GisOutput::ExportSelection sel;
    sel.wells_ = selectAll().wells_;
    int nrfail = -1;
    BufferString err;
    ASSERT_TRUE( GisOutput::writeGeopackage(fnm.c_str(),false,sel,nrfail,
					    err) ) << err;

    SurveyInfo si( *survey_ );
    // The neighbouring UTM zone is projected too, so the writer accepts it at construction. The
    // clash appears when the step meets the existing layer.
    si.setCoordSystem( Coords::getCoordSystem("EPSG","32632") );
    Survey::setCurrentInfo( si );
    OD::LogRecorder log;
    // True although nothing was added: a refused layer counts as a failed step, and the file
    // itself can still be finished.
    ASSERT_TRUE( GisOutput::writeGeopackage(fnm.c_str(),true,sel,nrfail,
					    err) ) << err;
    EXPECT_EQ( nrfail, 1 );
    EXPECT_TRUE( log.hasError("uiGeopackageWriter::writeWells - existing "
			      "layer has a different SRS/geometry type.") );
    Survey::setCurrentInfo( *survey_ );

    int rc = 0;
    // The 2 wells of the first export, not 4.
    EXPECT_EQ( dumpGpkg(fnm,rc).at("wells").count_, 2 );
    std::string out;
    EXPECT_EQ( GpkgTest::validate(fnm,out), 0 ) << out;
}


// Collects the captions of a full run, a partial run and a run that cannot start.
TEST_F( GpkgFixture, EachStepAnnouncedBeforeItRuns )
{
    GpkgTest::ScratchDir dir;
    std::vector<std::string> captions;
    int nrfail = -1;
    BufferString err;
    ASSERT_TRUE( GisOutput::writeGeopackage(dir.file("steps.gpkg").c_str(),
		 false,selectAll(),nrfail,err,
		 [&captions]( const char* c ) { captions.push_back(c); }) );
    // Nine captions for ten layers, as polylines and polygons are written in one step.
    const std::vector<std::string> all = { "Exporting 3D Survey",
	"Exporting 2D Lines", "Exporting 2D Stations",
	"Exporting Random Lines", "Exporting wells", "Exporting welltracks",
	"Exporting markers", "Exporting polylines", "Exporting horizon" };
    EXPECT_EQ( captions, all );

    // Only the steps chosen; none when the file cannot be written
    GisOutput::ExportSelection sel;
    sel.wells_ = selectAll().wells_;
    sel.markers_ = true;
    captions.clear();
    ASSERT_TRUE( GisOutput::writeGeopackage(dir.file("two.gpkg").c_str(),
		 false,sel,nrfail,err,
		 [&captions]( const char* c ) { captions.push_back(c); }) );
    // Markers do not need the tracks step; leaving tracks_ off removes its caption and nothing
    // else.
    EXPECT_EQ( captions, (std::vector<std::string>{ "Exporting wells",
					"Exporting markers" }) );
    captions.clear();
    // Appending to a file that does not exist fails before the first step, so notify is not
    // called.
    EXPECT_FALSE( GisOutput::writeGeopackage(dir.file("none.gpkg").c_str(),
		  true,sel,nrfail,err,
		  [&captions]( const char* c ) { captions.push_back(c); }) );
    EXPECT_TRUE( captions.empty() );
}
