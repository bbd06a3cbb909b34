// OffsetCalc against closed forms written here from the AVO definitions:
// the fluid factor is the signed distance from the trend G = s I, the
// lithology factor the position along it, both in the rotated crossplot.

#include "attribengine.h"
#include "attribfactory.h"
#include "offsetcalc.h"
#include "survinfo.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>

// The plug-in macros define these functions, so they are declared by hand here. Names and C
// linkage must match, or the test does not link.
extern "C" const char* InitOffsetCalcPlugin();
extern "C" const PluginInfo* GetOffsetCalcPluginInfo();
extern "C" int GetOffsetCalcPluginType();

using namespace Attrib;

namespace
{
const int cNrZ = 60;
// Four inlines by three crosslines, so 12 traces of 60 samples.
const TrcKeySampling cArea( BinID(1,1), BinID(4,3), BinID(1,1) );

// These defaults equal the ones initClass() sets. The test on undefined parameters depends on
// that, as it uses a default Params for its reference.
struct Params
{
    float slope = 1, sdI = 0, sdG = 0, rho = 0, w = 0;
};

// Reference values in double from the closed forms; the trend test in
// single precision as the attribute defines it.
double refValue( int output, float I, float G, const Params& p )
{
    const double udf = 1e30;
    if ( std::fabs(I) >= 1e29f || std::fabs(G) >= 1e29f ) return udf;
    const double s = p.slope;
    const double norm = std::sqrt( 1 + s*s );
    // With s = 1, I = 1 and G = 3 the distance from the trend is 2/1.414 = 1.414 and the position
    // along it is -4/1.414 = -2.83.
    const double ff = (G - s*I) / norm;
    const double lf = -(s*G + I) / norm;
    const float t = p.slope * I;
    const bool above = G > t;
    switch ( output )
    {
	case 0: return ff;
	case 1: return lf;
	case 2: return std::fabs(G-t) < 1e-10 ? 0 : (above ? -lf : lf);
	case 3:
	{
	    if ( I == 0 && G == 0 ) return udf;
	    const double r = std::hypot( double(I), double(G) );
	    // Rounding can push the ratio just past 1 or -1, where acos() would return NaN.
	    double deg = std::acos( std::clamp(lf/r,-1.,1.) ) * 180 / M_PI;
	    return above ? deg - 180 : deg;
	}
	case 4:
	{
	    if ( p.sdI <= 0 || p.sdG <= 0 || std::fabs(p.rho) >= 1 ) return udf;
	    const double zi = I / p.sdI, zg = G / p.sdG;
	    return std::sqrt( zi*zi + zg*zg - 2*p.rho*zi*zg );
	}
	case 5:
	{
	    // Class 2 band first; then by quadrant and side of the trend.
	    if ( std::fabs(I) <= p.w ) return above ? -2 : 2;
	    if ( !above )
	    {
		if ( I <= 0 ) return G >= 0 ? 4 : 3;
		// Below the trend with a positive intercept and a gradient of 0 or more there is no class.
		// The mirrored case above the trend is undefined in the same way.
		return G < 0 ? 1 : udf;
	    }
	    if ( I >= 0 ) return G <= 0 ? -4 : -3;
	    return G > 0 ? -1 : udf;
	}
    }
    return udf;
}

// The test parameter is the slope of the trend, so each test runs once per slope listed further
// down.
class OffsetCalcTest : public ::testing::TestWithParam<float>
{
protected:
    static void SetUpTestSuite()
    {
	SurveyInfo si;
	si.setRanges( StepInterval<int>(1,4,1), StepInterval<int>(1,3,1),
		      StepInterval<float>(0,(cNrZ-1)*0.004f,0.004f) );
	si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
	Survey::setCurrentInfo( si );
	// This registers the attribute, without which compute() could not create its description. It
	// runs once before the tests of this suite.
	ASSERT_EQ( InitOffsetCalcPlugin(), nullptr );
    }

    void SetUp() override
    {
	// The seed is fixed and the volumes are made anew for each test, so the random values are the
	// same in every run of one build.
	std::mt19937 gen( 1234 );
	std::uniform_real_distribution<float> uni( -1.f, 1.f );
	const StepInterval<float> zs( 0, (cNrZ-1)*0.004f, 0.004f );
	RefMan<MemSeisData> idata = new MemSeisData( cArea, zs );
	RefMan<MemSeisData> gdata = new MemSeisData( cArea, zs );
	for ( od_int64 it=0; it<cArea.totalNr(); it++ )
	{
	    const TrcKey tk( cArea.atIndex(it) );
	    for ( int iz=0; iz<cNrZ; iz++ )
	    {
		idata->trace(tk)[iz] = uni( gen );
		gdata->trace(tk)[iz] = uni( gen );
	    }
	}
	// Special samples on the first trace.
	const TrcKey tk0( cArea.atIndex(0) );
	const float s = GetParam();
	// In order: the origin, two points on the trend, a zero intercept with a gradient on either
	// side, and an undefined intercept or gradient. The trend points use the same float product as
	// the attribute, so rounding cannot put them on the wrong side. The tests below refer to these
	// samples by index 0 to 6.
	const float specials[][2] = { {0,0}, {0.5f,s*0.5f}, {-0.25f,s*-0.25f},
				      {0,0.3f}, {0,-0.3f}, {1e30f,0.2f},
				      {0.2f,1e30f} };
	for ( int k=0; k<7; k++ )
	{
	    idata->trace(tk0)[k] = specials[k][0];
	    gdata->trace(tk0)[k] = specials[k][1];
	}
	// compute() and checkAll() find the volumes under these names.
	MemSeisData::add( "mem:I", idata.ptr() );
	MemSeisData::add( "mem:G", gdata.ptr() );
    }
    void TearDown() override
    {
	MemSeisData::remove( "mem:I" );
	MemSeisData::remove( "mem:G" );
	MemSeisData::remove( "mem:AVO" );
    }

    RefMan<MemSeisData> compute( int output, const Params& p,
				 bool setoutput=true )
    {
	DescSet ds( false );
	const DescID iid = ds.getStoredID( "mem:I", 0, "Intercept" );
	const DescID gid = ds.getStoredID( "mem:G", 0, "Gradient" );
	const DescID id = ds.createDesc( OffsetCalc::attribName(), "AVO" );
	Desc& d = *ds.getDesc( id );
	d.setInput( 0, ds.getDesc(iid) );
	d.setInput( 1, ds.getDesc(gid) );
	// Without this call the parameter stays unset, which is how a test reaches the default output.
	if ( setoutput )
	    d.getValParam( OffsetCalc::outputStr() )->setValue( output );
	d.getValParam( OffsetCalc::slopeStr() )->setValue( p.slope );
	d.getValParam( OffsetCalc::intercept_devStr() )->setValue( p.sdI );
	d.getValParam( OffsetCalc::gradient_devStr() )->setValue( p.sdG );
	d.getValParam( OffsetCalc::correlationStr() )->setValue( p.rho );
	d.getValParam( OffsetCalc::class2Str() )->setValue( p.w );
	Engine eng( ds, id );
	eng.setOutput( new MemOutputSink("mem:AVO") );
	EXPECT_TRUE( eng.execute() ) << eng.errMsg().getFullString();
	// The reference taken here keeps the result alive when its name is removed, and the next
	// compute() can use the same name again.
	RefMan<MemSeisData> res = MemSeisData::find( "mem:AVO" );
	MemSeisData::remove( "mem:AVO" );
	return res;
    }

    void checkAll( int output, const Params& p, const MemSeisData& res )
    {
	RefMan<MemSeisData> idata = MemSeisData::find( "mem:I" );
	RefMan<MemSeisData> gdata = MemSeisData::find( "mem:G" );
	// Angles need the wider tolerance because acos() is very steep near 1: an error of 1e-7 in the
	// cosine already gives about 0.03 degrees. Below, the tolerance is relative for values larger
	// than 1.
	const double tol = output == 3 ? 0.05 : 1e-5;
	for ( od_int64 it=0; it<cArea.totalNr(); it++ )
	{
	    const TrcKey tk( cArea.atIndex(it) );
	    for ( int iz=0; iz<cNrZ; iz++ )
	    {
		const float I = idata->trace(tk)[iz];
		const float G = gdata->trace(tk)[iz];
		const double ref = refValue( output, I, G, p );
		const float val = res.trace(tk)[iz];
		if ( ref >= 1e29 )
		    EXPECT_TRUE( mIsUdf(val) ) << output << " I " << I
					       << " G " << G << ": " << val;
		else
		    EXPECT_NEAR( val, ref, tol*std::max(1.,std::fabs(ref)) )
			<< "output " << output << " I " << I << " G " << G;
	    }
	}
    }
};
}


TEST_P( OffsetCalcTest, SixOutputsMatchTheClosedForms )
{
    Params p;
    p.slope = GetParam();
    // The deviations are positive and the correlation is below 1, so the crossplot deviation is
    // defined, and the band of 0.1 catches part of the random intercepts.
    p.sdI = 0.8f; p.sdG = 0.5f; p.rho = 0.3f; p.w = 0.1f;
    for ( int output=0; output<6; output++ )
    {
	RefMan<MemSeisData> res = compute( output, p );
	ASSERT_TRUE( res );
	checkAll( output, p, *res );
    }
}

TEST_P( OffsetCalcTest, OnTheTrendAndAtTheOrigin )
{
    Params p;
    // Only the slope is set. The deviations, the correlation and the class 2 width stay 0, which
    // the checks on deviation and class below depend on.
    p.slope = GetParam();
    RefMan<MemSeisData> ff = compute( 0, p );
    RefMan<MemSeisData> pf = compute( 2, p );
    RefMan<MemSeisData> ang = compute( 3, p );
    RefMan<MemSeisData> dev = compute( 4, p );
    RefMan<MemSeisData> cls = compute( 5, p );
    const TrcKey tk0( cArea.atIndex(0) );
    // Samples 1 and 2 lie on the trend.
    for ( int k : {1,2} )
    {
	EXPECT_NEAR( ff->trace(tk0)[k], 0.f, 1e-6f ) << k;
	// The fluid factor is a difference of two rounded products and may miss 0 slightly, while the
	// porosity factor has its own test for points on the trend.
	EXPECT_LT( std::fabs(pf->trace(tk0)[k]), 1e-6f ) << k;
    }
    // I = G = 0, w = 0: in the class 2 band, not above the trend.
    EXPECT_EQ( cls->trace(tk0)[0], 2.f );
    EXPECT_TRUE( mIsUdf(ang->trace(tk0)[0]) );
    // Default deviations of 0: no deviation.
    EXPECT_TRUE( mIsUdf(dev->trace(tk0)[10]) );
    // With w = 0 only I = 0 is class 2: G above or below the trend.
    EXPECT_EQ( cls->trace(tk0)[3], -2.f );
    EXPECT_EQ( cls->trace(tk0)[4], 2.f );
    // An undefined intercept or gradient: undefined for every output.
    for ( const MemSeisData* r : { ff.ptr(), pf.ptr(), ang.ptr(), cls.ptr() } )
	for ( int k : {5,6} )
	    EXPECT_TRUE( mIsUdf(r->trace(tk0)[k]) ) << k;
}

TEST_P( OffsetCalcTest, UndefinedParametersTakeTheirDefaults )
{
    // Undefined slope and width, unset output: slope 1, width 0, Fluid Factor.
    Params udf;
    udf.slope = mUdf(float); udf.w = mUdf(float);
    Params defs;
    RefMan<MemSeisData> ff = compute( 0, udf, false );
    ASSERT_TRUE( ff );
    // The reference uses slope 1 whatever the test parameter is, since the undefined slope has to
    // be replaced by its default and not by the slope used for the special samples.
    checkAll( 0, defs, *ff );
    RefMan<MemSeisData> cls = compute( 5, udf );
    ASSERT_TRUE( cls );
    checkAll( 5, defs, *cls );
}

INSTANTIATE_TEST_SUITE_P( Slopes, OffsetCalcTest,
	::testing::Values( -2.5f, -0.5f, 0.5f, 1.f, 3.f ),
	[]( const auto& inf ) { return std::string( inf.param < 0 ? "Minus" : "Plus" )
	    + std::to_string( int(std::fabs(inf.param)*10) ); } );


TEST( OffsetCalc, DescriptionUpdateEnablesTheParametersInUse )
{
    ASSERT_EQ( InitOffsetCalcPlugin(), nullptr );
    // devs stands for both deviation parameters, which are switched on and off together.
    struct Case { const char* output; bool devs, corr, w; };
    const Case cases[] = { { "Fluid Factor", false, false, false },
	{ "Crossplot Angle", true, false, false },
	{ "Crossplot Deviation", true, true, false },
	{ "AVO Class", false, false, true } };
    for ( const Case& c : cases )
    {
	// Each case works on a fresh copy, so settings from one case do not reach the next.
	RefMan<Desc> d = PF().createDescCopy( OffsetCalc::attribName() );
	d->getValParam( OffsetCalc::outputStr() )->setValue( c.output );
	// Setting the value alone is not enough: the enabled states are worked out again in this call.
	d->updateParams();
	EXPECT_EQ( d->isParamEnabled(OffsetCalc::intercept_devStr()), c.devs ) << c.output;
	EXPECT_EQ( d->isParamEnabled(OffsetCalc::gradient_devStr()), c.devs ) << c.output;
	EXPECT_EQ( d->isParamEnabled(OffsetCalc::correlationStr()), c.corr ) << c.output;
	EXPECT_EQ( d->isParamEnabled(OffsetCalc::class2Str()), c.w ) << c.output;
	// The slope has to stay available in each case, as the trend enters every output.
	EXPECT_TRUE( d->isParamEnabled(OffsetCalc::slopeStr()) );
    }
    RefMan<Desc> d = PF().createDescCopy( OffsetCalc::attribName() );
    ASSERT_EQ( d->nrInputs(), 2 );
    EXPECT_STREQ( d->inputSpec(0).getDesc(), "Intercept cube" );
    EXPECT_STREQ( d->inputSpec(1).getDesc(), "Gradient cube" );
    EXPECT_EQ( d->nrOutputs(), 1 );
    EXPECT_EQ( d->dataType(0), 7 );
    EXPECT_STREQ( OffsetCalc::class2Str(), "class2width" );
}

TEST( OffsetCalc, PluginRecord )
{
    const PluginInfo* pi = GetOffsetCalcPluginInfo();
    ASSERT_TRUE( pi );
    EXPECT_STREQ( pi->dispname_, "AVO Attributes (Base)" );
    EXPECT_STREQ( pi->productname_, "OrvPlugins" );
    EXPECT_STREQ( pi->creator_, "Ostrel Phandry (Orvane)" );
    EXPECT_STREQ( pi->version_, "7.0.0" );
    EXPECT_STREQ( pi->text_, "Simple AVO for OpendTect" );
    EXPECT_STREQ( pi->url_, "" );
    EXPECT_EQ( pi->spare_, 0 );
    EXPECT_EQ( GetOffsetCalcPluginType(), 1 );
    // Init registers the attribute, and may run twice.
    EXPECT_EQ( InitOffsetCalcPlugin(), nullptr );
    // A second call must succeed as well, although the attribute is already registered by then.
    EXPECT_EQ( InitOffsetCalcPlugin(), nullptr );
    EXPECT_TRUE( PF().hasDesc("OffsetCalc") );
}
