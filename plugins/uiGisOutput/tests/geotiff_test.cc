// uiGeotiffWriter: files read back by gdalinfo and gdallocationinfo, and the
// inputs it refuses without leaving a file behind.

#include "uigeotiffwriter.h"

#include "gistestutil.h"

#include "crs.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "ptrman.h"
#include "surveyfixture.h"
#include "survinfo.h"

#include <cmath>
#include <fstream>

using namespace GisTest;

namespace
{

// Contains the characters that have a special meaning in XML, because attribute names end up in
// the file's metadata.
const char* sOddName = "Amp & <rms> \"q\" 'x'";
// Have to agree with the ranges below: 10, 12, 14, 16 are 4 inlines and 100 to 104 are 5
// crosslines.
const int sNrInl = 4, sNrCrl = 5;
const StepInterval<int> sInlRg( 10, 16, 2 ), sCrlRg( 100, 104, 1 );

// Test horizon: Z in seconds, one hole; attributes with their own holes
float zAt( int i, int j )
{ return float( 1.2 + 0.01*i + 0.001*j ); }
// The Z hole at (1,2) and the amplitude hole at (2,4) are different nodes, so a mask shared
// between the bands would show.
bool isHole( int i, int j )		{ return i == 1 && j == 2; }
float ampAt( int i, int j )
{ return i == 2 && j == 4 ? mUdf(float) : float( -0.5 + 0.125*i*j ); }
// Sevenths have no exact binary form, so the equality checks also cover the last bits of a float.
float oddAt( int i, int j )		{ return float( 3*i - j ) / 7.f; }


// Stores a small survey with two horizons once for the whole suite: an intact one, and one with a
// truncated file. Tests may change the current survey info; it is restored around each of them.
struct GeotiffFixture : ::testing::Test
{
    static void SetUpTestSuite()
    {
	root_ = new BufferString( File::makeTempDir("gistiff") );
	SurveyInfo si;
	si.setName( "GIS tiff test" );
	si.setRanges( sInlRg, sCrlRg, StepInterval<float>(0.f,3.f,0.004f) );
	si.setZDomain( ZDomain::Def::Time );
	si.setTransform( Survey::makeTransform(Coord(500000.,6000000.),
			 BinID(10,100),30.,25.,12.5) );
	si.setCoordSystem( Coords::getCoordSystem("EPSG","32631") );
	BufferString err;
	if ( !Survey::createAndSetSurvey(root_->buf(),"GisTiff",si,err) )
	    { setuperr_ = new BufferString( err ); return; }
	// Copied once the new survey is current; the horizons below are stored in that survey.
	survey_ = new SurveyInfo( SI() );

	const char* msg = storeHorizon( "Tiff horizon", false, horid_ );
	// The second horizon is made only if the first succeeded, so msg keeps the first failure.
	if ( !msg )
	    msg = storeHorizon( "Damaged horizon", true, damagedid_ );
	if ( msg )
	    setuperr_ = new BufferString( msg );
    }
    static void TearDownTestSuite()
    {
	File::removeDir( root_->buf() );
	delete root_; delete survey_; delete setuperr_;
    }

    // Null on success, otherwise a literal that stays valid after the call. The key is set once
    // the horizon has been stored.
    static const char* storeHorizon( const char* nm, bool damage,
				     MultiID& key )
    {
	EM::EMObject* obj = EM::EMM().createTempObject(
					EM::Horizon3D::typeStr() );
	RefMan<EM::Horizon3D> hor = dynamic_cast<EM::Horizon3D*>( obj );
	if ( !hor ) return "cannot make a horizon";
	const int ampidx = hor->auxdata.addAuxData( "Amplitude" );
	const int oddidx = hor->auxdata.addAuxData( sOddName );
	for ( int i=0; i<sNrInl; i++ )
	    for ( int j=0; j<sNrCrl; j++ )
	    {
		const BinID bid( sInlRg.atIndex(i), sCrlRg.atIndex(j) );
		// Z is simply not set at the hole, which leaves the node undefined.
		if ( !isHole(i,j) )
		    hor->setZ( bid, zAt(i,j) );
	    }
	for ( int i=0; i<sNrInl; i++ )
	    for ( int j=0; j<sNrCrl; j++ )
	    {
		const TrcKey tk( BinID(sInlRg.atIndex(i),sCrlRg.atIndex(j)) );
		// Attribute values are set at the Z hole too: at (1,2) the amplitude is -0.5 + 0.125*2 =
		// -0.25. The tests expect that value there, with Z undefined.
		hor->auxdata.setAuxDataVal( ampidx, tk, ampAt(i,j) );
		hor->auxdata.setAuxDataVal( oddidx, tk, oddAt(i,j) );
	    }
	PtrMan<IOObj> ioobj = IOM().createEntry(
			EMHorizon3DTranslatorGroup::ioContext(), nm );
	if ( !ioobj ) return "cannot make an entry";
	// The entry is made first, because its key becomes the horizon's id.
	hor->setMultiID( ioobj->key() );
	hor->setName( nm );
	uiString err;
	if ( !hor->storeToEntry(err) ) return "cannot store the horizon";
	key = ioobj->key();
	if ( damage )
	{
	    // The header stays readable, the grids are cut short
	    const BufferString fnm = ioobj->mainFileName();
	    GpkgTest::fs::resize_file( fnm.buf(),
				       File::getFileSize(fnm.buf()) - 40 );
	}
	return nullptr;
    }

    void SetUp() override
    {
	ASSERT_FALSE( setuperr_ ) << setuperr_->buf();
	Survey::setCurrentInfo( *survey_ );
    }
    void TearDown() override
    {
	Survey::setCurrentInfo( *survey_ );
    }

    // Uses the transform of the current survey, so the survey of the fixture has to be set.
    static Coord nodeCoord( int i, int j )
    { return SI().transform( BinID(sInlRg.atIndex(i),sCrlRg.atIndex(j)) ); }

    // Values at every node, per node the bands in order
    static std::vector<std::vector<double>> valuesAtNodes(
				const std::string& tif, int nrbands )
    {
	// Inline by inline, so the values of node (i,j) are found at i*sNrCrl+j; (3,1) is at 16.
	std::vector<Coord> pts;
	for ( int i=0; i<sNrInl; i++ )
	    for ( int j=0; j<sNrCrl; j++ )
		pts.push_back( nodeCoord(i,j) );
	return gdalValuesAt( tif, pts, nrbands );
    }

    static BufferString*	root_;
    static SurveyInfo*		survey_;
    static BufferString*	setuperr_;
    static MultiID		horid_, damagedid_;
};

BufferString* GeotiffFixture::root_ = nullptr;
SurveyInfo* GeotiffFixture::survey_ = nullptr;
BufferString* GeotiffFixture::setuperr_ = nullptr;
MultiID GeotiffFixture::horid_, GeotiffFixture::damagedid_;


// The order of a directory listing is unspecified; the comparisons here expect one name at most,
// so it needs no sorting.
std::vector<std::string> folderContents( const GpkgTest::ScratchDir& dir )
{
    std::vector<std::string> res;
    for ( const auto& ent : GpkgTest::fs::directory_iterator(dir.path()) )
	res.push_back( ent.path().filename().string() );
    return res;
}

} // namespace


// Reads layout, position and every node value back with GDAL, for Z and two attributes in one
// file.
TEST_F( GeotiffFixture, ZAndAttributesReadByGdal )
{
    GpkgTest::ScratchDir dir;
    const std::string tif = dir.file( "hor.tif" );
    BufferStringSet attribs; attribs.add( "Amplitude" ).add( sOddName );
    {
	// In a block of its own, so the writer is gone before GDAL opens the file.
	uiGeotiffWriter wrr( horid_, tif.c_str(), false );
	const uiRetVal res = wrr.writeHorizon( nullptr, true, attribs );
	ASSERT_TRUE( res.isOK() ) << res.message().getFullString();
    }

    int rc = 0;
    const auto info = keyValues( oracle("gis_geotiff_info.py",tif,rc) );
    ASSERT_EQ( rc, 0 );
    EXPECT_EQ( info.at("size"), "5 4" );	// crosslines x inlines
    EXPECT_EQ( info.at("bands"), "3" );
    EXPECT_EQ( info.at("interleave"), "BAND" );
    EXPECT_EQ( info.at("area_or_point"), "Area" );
    EXPECT_EQ( info.at("epsg"), "32631" );
    // Z comes first, followed by the attributes in the order in which they were requested.
    const char* descs[] = { "Z value (ms)", "Amplitude", sOddName };
    for ( int b=1; b<=3; b++ )
    {
	const std::string key = "band." + std::to_string(b);
	EXPECT_EQ( info.at(key+".type"), "Float32" );
	EXPECT_EQ( info.at(key+".description"), descs[b-1] );
	double nodata = 0;
	ASSERT_TRUE( OD::parseNum(info.at(key+".nodata").c_str(),nodata) );
	// Compared as float, because that is the type of the bands; 1e30 is the undefined value of the
	// node data.
	EXPECT_EQ( float(nodata), 1e30f );
    }

    // Pixel centres on the nodes: the corner is half a cell before node 0
    const Coord o = nodeCoord( 0, 0 ), t1 = nodeCoord( 0, 1 ),
		l1 = nodeCoord( 1, 0 );
    // T is the step to the next crossline, one pixel along a row, and L the step to the next
    // inline, one row down.
    const double T[2] = { t1.x-o.x, t1.y-o.y }, L[2] = { l1.x-o.x, l1.y-o.y };
    // GDAL's order: corner x, x per column, x per row, then the same for y. With node 0 at
    // (1000,2000), T = (25,0) and L = (0,12.5), the corner is (987.5,1993.75).
    const double expgt[6] = { o.x-(T[0]+L[0])/2, T[0], L[0],
			      o.y-(T[1]+L[1])/2, T[1], L[1] };
    const auto gt = split( info.at("geotransform"), ' ' );
    ASSERT_EQ( gt.size(), 6u );
    for ( int idx=0; idx<6; idx++ )
    {
	double v = 0;
	ASSERT_TRUE( OD::parseNum(gt[idx].c_str(),v) ) << gt[idx];
	EXPECT_NEAR( v, expgt[idx], 1e-6 ) << "geotransform " << idx;
    }

    const auto vals = valuesAtNodes( tif, 3 );
    ASSERT_EQ( vals.size(), size_t(sNrInl*sNrCrl) );
    for ( int i=0; i<sNrInl; i++ )
	for ( int j=0; j<sNrCrl; j++ )
	{
	    const auto& v = vals[i*sNrCrl+j];
	    // The undefined value must not be scaled, or it would no longer equal the nodata value.
	    // Elsewhere seconds become milliseconds: 1.2 at node (0,0) gives 1200.
	    const float expz = isHole(i,j) ? mUdf(float) : zAt(i,j)*1000.f;
	    EXPECT_EQ( float(v[0]), expz ) << "Z at " << i << "," << j;
	    EXPECT_EQ( float(v[1]), ampAt(i,j) ) << "Amplitude " << i << "," << j;
	    EXPECT_EQ( float(v[2]), oddAt(i,j) ) << "odd " << i << "," << j;
	}
    // Also shows that no temporary or side file stays behind.
    EXPECT_EQ( folderContents(dir), std::vector<std::string>{"hor.tif"} );
}


TEST_F( GeotiffFixture, PlaneLayouts )
{
    struct Layout { bool z; std::vector<const char*> attribs;
		    std::vector<const char*> descs; };
    // Z without attributes, and attributes without Z. The second asks for them in the reverse of
    // their stored order, so the bands must follow the request.
    const Layout layouts[] = {
	{ true, {}, { "Z value (ms)" } },
	{ false, { sOddName, "Amplitude" }, { sOddName, "Amplitude" } } };
    for ( const Layout& lay : layouts )
    {
	GpkgTest::ScratchDir dir;
	const std::string tif = dir.file( "layout.tif" );
	BufferStringSet attribs;
	for ( const char* nm : lay.attribs ) attribs.add( nm );
	uiGeotiffWriter wrr( horid_, tif.c_str(), false );
	const uiRetVal res = wrr.writeHorizon( nullptr, lay.z, attribs );
	ASSERT_TRUE( res.isOK() ) << res.message().getFullString();

	int rc = 0;
	const auto info = keyValues( oracle("gis_geotiff_info.py",tif,rc) );
	ASSERT_EQ( rc, 0 );
	ASSERT_EQ( info.at("bands"), std::to_string(lay.descs.size()) );
	for ( size_t b=0; b<lay.descs.size(); b++ )
	    EXPECT_EQ( info.at("band."+std::to_string(b+1)+".description"),
		       lay.descs[b] );
	const auto vals = valuesAtNodes( tif, int(lay.descs.size()) );
	ASSERT_EQ( vals.size(), size_t(sNrInl*sNrCrl) );
	// Node (3,1): last inline, second crossline
	const auto& v = vals[3*sNrCrl+1];
	// Z is (1.2 + 0.03 + 0.001) s, so 1231 ms. The attributes are 8/7 and -0.5 + 0.375 = -0.125.
	if ( lay.z )
	    EXPECT_EQ( float(v[0]), zAt(3,1)*1000.f );
	else
	{
	    EXPECT_EQ( float(v[0]), oddAt(3,1) );	// never scaled
	    EXPECT_EQ( float(v[1]), ampAt(3,1) );
	}
    }
}


TEST_F( GeotiffFixture, OverwritesWhenAllowed )
{
    GpkgTest::ScratchDir dir;
    const std::string tif = dir.file( "old.tif" );
    // Not a TIFF, so GDAL can read the file only if it was really replaced.
    GpkgTest::writeBytes( tif, "old content" );
    // Still alive while GDAL reads, so the file has to be complete when writeHorizon returns.
    uiGeotiffWriter wrr( horid_, tif.c_str(), true );
    ASSERT_TRUE( wrr.writeHorizon(nullptr,true,BufferStringSet()).isOK() );
    int rc = 0;
    const auto info = keyValues( oracle("gis_geotiff_info.py",tif,rc) );
    ASSERT_EQ( rc, 0 );
    EXPECT_EQ( info.at("bands"), "1" );
    EXPECT_EQ( folderContents(dir), std::vector<std::string>{"old.tif"} );
}


// ---- Refused inputs: a clear message and no file (or the old file) left

namespace
{

// Both Existing values put an old file in place; ExistingOverwrite also allows the writer to
// replace it.
enum class Setup { None, NoCRS, Geographic, NonEPSG, MissingDir,
		   ExistingFile, ExistingOverwrite };

struct RefusalCase
{
    const char*		name_;
    Setup		setup_;
    bool		damaged_;	// the damaged horizon
    // Takes precedence over damaged_ when the horizon id is chosen.
    bool		udfhor_;
    bool		z_;
    std::vector<const char*> attribs_;
    const char*		msg_;
};

// Lets GoogleTest print a case by its name in failure messages.
std::ostream& operator<<( std::ostream& os, const RefusalCase& c )
{ return os << c.name_; }

// Reuses the horizons and the survey handling of GeotiffFixture, with a RefusalCase as parameter.
struct GeotiffRefusal : GeotiffFixture,
			::testing::WithParamInterface<RefusalCase>	{};

} // namespace


TEST_P( GeotiffRefusal, ClearMessageNoFileLeft )
{
    const RefusalCase& tc = GetParam();
    GpkgTest::ScratchDir dir;
    std::string tif = dir.file( "out.tif" );
    const std::string oldcontent = "an earlier export";
    const bool hasold = tc.setup_ == Setup::ExistingFile
		     || tc.setup_ == Setup::ExistingOverwrite;
    if ( hasold )
	GpkgTest::writeBytes( tif, oldcontent );
    // The folder in this path is not created.
    if ( tc.setup_ == Setup::MissingDir )
	tif = dir.file( "no such folder/out.tif" );

    SurveyInfo si( *survey_ );
    if ( tc.setup_ == Setup::NoCRS )
	si.setCoordSystem( nullptr );
    else if ( tc.setup_ == Setup::Geographic )
	si.setCoordSystem( Coords::getCoordSystem("EPSG","4326") );
    else if ( tc.setup_ == Setup::NonEPSG )
	si.setCoordSystem( Coords::getCoordSystem("ESRI","LOCAL_A") );
    Survey::setCurrentInfo( si );

    BufferStringSet attribs;
    for ( const char* nm : tc.attribs_ ) attribs.add( nm );
    const MultiID key = tc.udfhor_ ? MultiID::udf()
				   : tc.damaged_ ? damagedid_ : horid_;
    // Declared outside the block, so the result outlives the writer. The folder is then inspected
    // after the destructor has run.
    uiRetVal res;
    {
	uiGeotiffWriter wrr( key, tif.c_str(),
			     tc.setup_ == Setup::ExistingOverwrite );
	res = wrr.writeHorizon( nullptr, tc.z_, attribs );
    }
    ASSERT_FALSE( res.isOK() );
    // The whole text has to match, including the presence or absence of a full stop.
    EXPECT_EQ( std::string(res.message().getFullString()), tc.msg_ );

    if ( hasold )
    {
	// The old bytes must survive even when overwriting was allowed but the export failed, as with
	// the damaged horizon.
	EXPECT_EQ( GpkgTest::readBytes(tif), oldcontent );
	EXPECT_EQ( folderContents(dir), std::vector<std::string>{"out.tif"} );
    }
    else
	EXPECT_TRUE( folderContents(dir).empty() );
}

// Each case has one thing wrong, so its message points to one check. In the first, Amplitude
// exists and Porosity does not. GoogleTest uses the names as part of the test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P( Inputs, GeotiffRefusal, ::testing::Values(
    RefusalCase{ "MissingAttribute", Setup::None, false, false, true,
	{ "Amplitude", "Porosity" },
	"uiGeotiffWriter::writeHorizon - no data for attribute: Porosity" },
    RefusalCase{ "NoCRS", Setup::NoCRS, false, false, true, {},
	"uiGeotiffWriter - not a projected CRS: none." },
    RefusalCase{ "GeographicCRS", Setup::Geographic, false, false, true, {},
	"uiGeotiffWriter - not a projected CRS: EPSG:4326 WGS 84." },
    RefusalCase{ "NonEPSGCode", Setup::NonEPSG, false, false, true, {},
	"uiGeotiffWriter::writeHorizon - unrecognised CRS: LOCAL_A." },
    RefusalCase{ "UnwritablePath", Setup::MissingDir, false, false, true, {},
	"uiGeotiffWriter::open - cannot open output file." },
    RefusalCase{ "ExistingNoOverwrite", Setup::ExistingFile, false, false,
	true, {}, "uiGeotiffWriter::open - output file exists." },
    RefusalCase{ "DamagedHorizon", Setup::ExistingOverwrite, true, false,
	true, {}, "uiGeotiffWriter::writeHorizon - loading 3D horizon failed" },
    RefusalCase{ "NothingToExport", Setup::None, false, false, false, {},
	"uiGeotiffWriter::writeHorizon - nothing to export." },
    RefusalCase{ "UndefinedHorizon", Setup::None, false, true, true, {},
	"uiGeotiffWriter::writeHorizon - undefined horizon id." } ),
    []( const auto& info ) { return std::string( info.param.name_ ); } );


TEST( GeotiffMetadata, ItemsEscapedAsGdalReadsThem )
{
    // Text without special characters goes in as it is, with the band number counted from 0.
    EXPECT_EQ( uiGeotiffWriter::metadataItem(0,"Z value (ms)").buf(),
	std::string("<Item name=\"DESCRIPTION\" sample=\"0\" "
		    "role=\"description\">Z value (ms)</Item>") );
    // Special characters are escaped twice: & becomes &amp; and then &amp;amp;, and < becomes &lt;
    // and then &amp;lt;. The double quote stays as it is.
    EXPECT_EQ( uiGeotiffWriter::metadataItem(2,"a&b<c>\"").buf(),
	std::string("<Item name=\"DESCRIPTION\" sample=\"2\" "
		    "role=\"description\">a&amp;amp;b&amp;lt;c&amp;gt;\"</Item>") );
}
