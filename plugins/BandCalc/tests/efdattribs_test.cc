// The EFD attributes through the attribute engine, on in-memory volumes:
// output counts and names, undefined parameters, missing modes, the mode
// sum and the spectrum of a tone; and the frequency binning against the
// bin test written out for every bin.

#include "efdattribs.h"
#include "efdspectrumbins.h"

#include "attribtestutil.h"
#include "efd.h"
#include "plugininfo.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>

// The plug-in's entry point, declared by hand with C linkage; calling it runs both initClass()
// methods.
extern "C" const char* InitBandCalcPlugin();

using namespace Attrib;

namespace
{

// Starts at 0.1, so sample 0 has absolute index 0.1 / 0.004 = 25 and the last one 275; the tests
// below shift by 25 for this reason.
const StepInterval<float> cZ( 0.1f, 1.1f, 0.004f );	// 251 samples
const BinID cPos( 104, 24 );

float tone( float hz, int absidx )
{ return std::cos( float(2.*M_PI) * hz * 0.004f * float(absidx) ); }

class EFDAttribTest : public ::testing::Test
{
protected:
    // Runs once for each suite built on this fixture, so also for EFDSpectrumNaming; the entry
    // point has to return nullptr on the repeated call too.
    static void SetUpTestSuite()
    {
	AttrTest::setTestSurvey();
	ASSERT_EQ( InitBandCalcPlugin(), nullptr );
    }

    // The volumes are registered by id outside the fixture, and a test may have replaced the
    // current survey; both are undone here so that no test depends on the one before it.
    void TearDown() override
    {
	for ( const char* id : made_ )
	    MemSeisData::remove( id );
	AttrTest::setTestSurvey();
    }

    template <class Fn>
    DescID volume( const char* id, Fn f )
    {
	AttrTest::makeVolume( id, AttrTest::testArea(), cZ, f );
	// Keeps the pointer, not a copy of the text, so an id must live until TearDown(); the tests
	// pass string literals.
	made_.push_back( id );
	return ds_.getStoredID( id, 0, id );
    }

    // An attribute on the input, with parameters as "key=value" texts.
    DescID attrib( const char* attrnm, const DescID& inp,
		   const std::vector<std::pair<const char*,const char*>>& pars )
    {
	const DescID id = AttrTest::addAttrib( ds_, attrnm, inp, attrnm );
	Desc* desc = ds_.getDesc( id );
	EXPECT_TRUE( desc );
	for ( const auto& kv : pars )
	{
	    ValParam* par = desc->getValParam( kv.first );
	    EXPECT_TRUE( par ) << kv.first;
	    if ( !par ) continue;
	    // The text "udf" is a convention of this helper: it sets the undefined value directly
	    // instead of having the text parsed.
	    if ( !std::strcmp(kv.second,"udf") )
		par->setValue( mUdf(double) );
	    else
		EXPECT_TRUE( par->setCompositeValue(kv.second) ) << kv.first;
	}
	// Needed after the changes above: the number of outputs follows from the parameters, so
	// nrmodes=3 shows up as 3 outputs only once the description is updated.
	desc->updateParams();
	return id;
    }

    // Every output at one position over the whole Z range: outputs x samples.
    std::vector<std::vector<float>> compute( const DescID& id,
					     const BinID& pos=cPos )
    {
	// Filled in by computeTrace() and deleted here after copying.
	Array2DImpl<float>* res = nullptr;
	StepInterval<float> zout;
	uiString err;
	const bool ok = Engine::computeTrace( ds_, id, TrcKey(pos), cZ, res,
					      zout, err );
	EXPECT_TRUE( ok ) << err.getFullString();
	std::vector<std::vector<float>> out;
	// A failed computation yields an empty vector, so callers check the size before they index an
	// output.
	if ( !res )
	    return out;
	for ( int o=0; o<res->info().getSize(0); o++ )
	{
	    out.emplace_back();
	    for ( int s=0; s<res->info().getSize(1); s++ )
		out.back().push_back( res->get(o,s) );
	}
	delete res;
	return out;
    }

    BufferStringSet compNames( const DescID& id )
    {
	BufferStringSet nms;
	Desc* desc = ds_.getDesc( id );
	// A provider made only to ask for its names; ref() and unRef() bracket its use, and it is not
	// touched afterwards.
	Provider* prov = desc ? PF().create( *desc ) : nullptr;
	EXPECT_TRUE( prov );
	if ( !prov )
	    return nms;
	prov->ref();
	prov->getCompNames( nms );
	prov->unRef();
	return nms;
    }

    DescSet		ds_;
    std::vector<const char*> made_;
};

} // namespace


TEST_F( EFDAttribTest, BothRegisteredWithTheirParameters )
{
    ASSERT_TRUE( PF().hasDesc("EFDModesAttrib") );
    ASSERT_TRUE( PF().hasDesc("EFDSpectrumAttrib") );

    RefMan<Desc> modes = PF().createDescCopy( "EFDModesAttrib" );
    ASSERT_TRUE( modes );
    EXPECT_EQ( modes->getValParam("nrmodes")->getIntValue(), 5 );
    EXPECT_EQ( modes->nrOutputs(), 5 );
    EXPECT_TRUE( modes->isSingleTrace() );
    ASSERT_EQ( modes->nrInputs(), 1 );
    EXPECT_STREQ( modes->inputSpec(0).getDesc(), "Input Volume" );

    RefMan<Desc> inpspec = PF().createDescCopy( "EFDSpectrumAttrib" );
    ASSERT_TRUE( inpspec );
    EXPECT_TRUE( inpspec->getValParam("nrmodes")->isUdf() );
    EXPECT_EQ( inpspec->getValParam("step")->getFValue(), 5.f );
    EXPECT_FALSE( inpspec->getValParam("step")->isRequired() );
    EXPECT_EQ( inpspec->nrOutputs(), 24 );	// 0.5/0.004 is 124.99999 in float
    EXPECT_STREQ( inpspec->inputSpec(0).getDesc(), "Input Volume" );
}


TEST_F( EFDAttribTest, ModesNamedAndUndefinedCountUsesDefault )
{
    const DescID inp = volume( "mem:EFDTone", []( int, int, int z )
			       { return tone(20.f,z); } );
    const DescID def = attrib( "EFDModesAttrib", inp, {} );
    // An undefined count has to act like no count at all: five names, and below, exactly the same
    // samples as the default.
    const DescID udf = attrib( "EFDModesAttrib", inp, {{"nrmodes","udf"}} );
    const DescID three = attrib( "EFDModesAttrib", inp, {{"nrmodes","3"}} );

    BufferStringSet expnms;
    for ( int i=1; i<=5; i++ )
	expnms.add( BufferString("mode = ",i) );
    EXPECT_EQ( compNames(def), expnms );
    EXPECT_EQ( compNames(udf), expnms );
    EXPECT_EQ( ds_.getDesc(three)->nrOutputs(), 3 );
    EXPECT_EQ( compNames(three).size(), 3 );

    EXPECT_EQ( compute(udf), compute(def) );
}


// Band by band the modes cover the whole spectrum: they add up to the trace.
TEST_F( EFDAttribTest, ModesAddUpToTheTrace )
{
    // The fixed seed gives the same noise on every run.
    std::mt19937 gen( 5 );
    std::normal_distribution<float> noise( 0.f, 0.2f );
    std::vector<float> noisevals( 251 );
    for ( float& v : noisevals ) v = noise( gen );
    // Takes noisevals by reference, so that vector has to outlive the calls. z is the absolute
    // index 25 to 275, hence z-25 for the 251 values.
    auto trc = [&noisevals]( int, int, int z )
    { return tone(12.f,z) + 0.5f*tone(47.f,z) + noisevals[z-25]; };
    const DescID inp = volume( "mem:EFDMix", trc );
    const DescID id = attrib( "EFDModesAttrib", inp, {{"nrmodes","5"}} );

    const auto out = compute( id );
    ASSERT_EQ( out.size(), 5u );
    for ( int s=0; s<251; s++ )
    {
	float sum = 0.f;
	for ( const auto& mode : out )
	    sum += mode[s];
	// The tolerance leaves room for single-precision rounding in the transforms and in the sum of
	// five modes.
	EXPECT_NEAR( sum, trc(0,0,25+s), 1e-4f ) << "sample " << s;
    }
}


// More modes asked for than the trace has peaks: the missing ones are 0,
// the others carry signal.
TEST_F( EFDAttribTest, MissingModesAreZero )
{
    auto trc = []( int, int, int z ) { return tone(15.f,z) + tone(60.f,z); };
    const DescID inp = volume( "mem:EFDTwo", trc );
    const DescID id = attrib( "EFDModesAttrib", inp, {{"nrmodes","400"}} );

    Eigen::ArrayXf samples( 251 );
    for ( int s=0; s<251; s++ ) samples[s] = trc( 0, 0, 25+s );
    // Decomposes the same samples directly to learn how many modes exist, so no count is written
    // into the test. The arguments must match those in the EFDAttribBase constructor, or the two
    // counts may differ.
    EFD efd( 400, EFD::ZeroPad, false, 0 );
    efd.setInput( samples );
    int nrfound = 0;
    while ( efd.isValidMode(nrfound) ) nrfound++;
    // Both bounds are needed: without a valid mode, or with all 400 valid, one branch of the loop
    // below would never be tested.
    ASSERT_GT( nrfound, 0 );
    ASSERT_LT( nrfound, 400 );

    const auto out = compute( id );
    ASSERT_EQ( out.size(), 400u );
    for ( int m=0; m<400; m++ )
    {
	float maxabs = 0.f;
	for ( float v : out[m] ) maxabs = std::max( maxabs, std::abs(v) );
	if ( m < nrfound )
	    EXPECT_GT( maxabs, 0.f ) << "mode " << m;
	else
	    EXPECT_EQ( maxabs, 0.f ) << "mode " << m;
    }
}


// Undefined samples are decomposed as zeros: no peaks, no modes, all 0.
TEST_F( EFDAttribTest, UndefinedTraceGivesZeros )
{
    const DescID inp = volume( "mem:EFDUdf", []( int, int, int )
			       { return mUdf(float); } );
    for ( const char* attr : { "EFDModesAttrib", "EFDSpectrumAttrib" } )
    {
	const auto out = compute( attrib(attr,inp,{{"nrmodes","5"}}) );
	// Without outputs the loops below would pass without checking a value.
	ASSERT_FALSE( out.empty() ) << attr;
	for ( const auto& o : out )
	    for ( float v : o )
		ASSERT_EQ( v, 0.f ) << attr;
    }
}


// A tone's energy sits in the bin of its frequency. With one mode the band
// is the whole spectrum, so the mode is the tone itself and, away from the
// ends, its Hilbert amplitude is the tone's, scaled by 1/(2 pi dt).
TEST_F( EFDAttribTest, SpectrumOfToneAtItsFrequency )
{
    const float amp = 2.f;
    const DescID inp = volume( "mem:EFDSpecTone", [amp]( int, int, int z )
			       { return amp*tone(30.f,z); } );
    // Bin j is centred on (j+1) x 5 Hz, so 30 Hz gives j = 5, covering 27.5 up to 32.5 Hz.
    const int bin30 = 30/5 - 1;
    for ( const char* nrmodes : { "5", "1" } )
    {
	const DescID id = attrib( "EFDSpectrumAttrib", inp,
				  {{"nrmodes",nrmodes}} );
	const auto out = compute( id );
	ASSERT_EQ( out.size(), 24u );
	// Leaves out about 50 samples at either end, where the Hilbert amplitude is disturbed by the
	// trace's edges.
	for ( int s=50; s<200; s++ )
	{
	    int best = 0;
	    for ( int j=1; j<24; j++ )
		if ( out[j][s] > out[best][s] ) best = j;
	    EXPECT_EQ( best, bin30 ) << nrmodes << " modes, sample " << s;
	    if ( !std::strcmp(nrmodes,"1") )
	    {
		// With amp 2 the expected value is 2 / (2 pi x 0.004), about 79.6, and the margin of 3
		// percent about 2.4. Only the one-mode run is held to it, as five modes may share the
		// energy.
		EXPECT_NEAR( out[bin30][s], amp / (2.*M_PI*0.004),
			     0.03 * amp / (2.*M_PI*0.004) ) << "sample " << s;
	    }
	}
    }
}


// The spectrum's "nrmodes" has no default: left undefined the description
// is refused with a reason. A count far beyond the trace's peaks takes every
// mode there is, without walking the count.
TEST_F( EFDAttribTest, SpectrumModeCountUndefinedOrHuge )
{
    auto trc = []( int, int, int z ) { return tone(22.f,z) + tone(81.f,z); };
    const DescID inp = volume( "mem:EFDAll", trc );
    const DescID udf = attrib( "EFDSpectrumAttrib", inp, {} );
    ASSERT_TRUE( ds_.getDesc(udf)->getValParam("nrmodes")->isUdf() );
    Array2DImpl<float>* res = nullptr;
    StepInterval<float> zout;
    uiString err;
    EXPECT_FALSE( Engine::computeTrace(ds_,udf,TrcKey(cPos),cZ,res,zout,err) );
    // A refused description must leave the result pointer alone, so there is nothing to delete.
    EXPECT_EQ( res, nullptr );
    EXPECT_NE( std::string(err.getFullString()).find("nrmodes"),
	       std::string::npos ) << err.getFullString();

    // Beyond the limit: refused, naming the parameter and the limit.
    const DescID over = attrib( "EFDSpectrumAttrib", inp,
				{{"nrmodes","2000000000"}} );
    // 2000000000 still fits a 32-bit int, so it is the parameter's limit that refuses it and not
    // the parsing of the text.
    EXPECT_FALSE( Engine::computeTrace(ds_,over,TrcKey(cPos),cZ,res,zout,
				       err) );
    const std::string msg = err.getFullString();
    for ( const char* part : { "EFDSpectrumAttrib", "'nrmodes'",
			       "2000000000", "1 to 10000" } )
	EXPECT_NE( msg.find(part), std::string::npos ) << msg;

    const auto huge = compute( attrib("EFDSpectrumAttrib",inp,
				      {{"nrmodes","10000"}}) );
    const auto enough = compute( attrib("EFDSpectrumAttrib",inp,
					{{"nrmodes","251"}}) );
    ASSERT_EQ( huge.size(), 24u );
    // Exact equality is fair here: both runs stop at the same first invalid mode and so add the
    // same modes in the same order.
    EXPECT_EQ( huge, enough );
}


// One row of the naming table: a survey's Z domain and sampling, the step as parameter text, and
// the expected output count and names. A null first means that only the count is checked.
struct NamingCase
{
    const char*		what;
    ZDomain::Def::Kind	zdom;
    float		zstep;
    const char*		step;
    int			nrout;
    const char*		first;
    const char*		last;
};

// Found by GoogleTest through argument-dependent lookup; a failure then shows the case's name
// instead of its raw bytes.
void PrintTo( const NamingCase& nc, std::ostream* os ) { *os << nc.what; }

class EFDSpectrumNaming : public EFDAttribTest,
			  public ::testing::WithParamInterface<NamingCase> {};

TEST_P( EFDSpectrumNaming, OneNamePerOutput )
{
    const NamingCase& nc = GetParam();
    SurveyInfo si;
    si.setName( "EFD naming" );
    si.setRanges( StepInterval<int>(100,108,2), StepInterval<int>(20,28,2),
		  StepInterval<float>(0.f,250.f*nc.zstep,nc.zstep) );
    si.setWorkRanges( StepInterval<int>(100,108,2),
		      StepInterval<int>(20,28,2),
		      StepInterval<float>(0.f,250.f*nc.zstep,nc.zstep) );
    si.setZDomain( nc.zdom );
    // In place before the volume and the attribute are made, so both see this case's sampling and
    // Z domain; TearDown() brings the test survey back.
    Survey::setCurrentInfo( si );

    // No sample values are set, because this test asks for counts and names and computes nothing.
    // The object is handed to MemSeisData::add() and not deleted here.
    MemSeisData* md = new MemSeisData( AttrTest::testArea(),
			StepInterval<float>(0.f,250.f*nc.zstep,nc.zstep), 1 );
    MemSeisData::add( "mem:EFDName", md );
    made_.push_back( "mem:EFDName" );
    const DescID inp = ds_.getStoredID( "mem:EFDName", 0, "In" );
    const DescID id = attrib( "EFDSpectrumAttrib", inp,
			      {{"nrmodes","3"},{"step",nc.step}} );

    EXPECT_EQ( ds_.getDesc(id)->nrOutputs(), nc.nrout );
    const BufferStringSet nms = compNames( id );
    ASSERT_EQ( nms.size(), nc.nrout );
    if ( nc.first )
    {
	EXPECT_STREQ( nms.get(0).buf(), nc.first );
	EXPECT_STREQ( nms.get(nms.size()-1).buf(), nc.last );
    }
}

// Counts follow 0.5 / zstep / step. For 2 ms and 5 Hz that is 50, of which 49 remain as the bin at
// Nyquist drops out; for 10 ft and 0.01 it is 5, and all stay. The name function replaces the dot
// in one case, since test names take only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P( Table, EFDSpectrumNaming, ::testing::Values(
    NamingCase{ "time_4ms", ZDomain::Def::Time, 0.004f, "5", 24,
		"frequency = 5 Hz", "frequency = 120 Hz" },
    NamingCase{ "time_2ms", ZDomain::Def::Time, 0.002f, "5", 49,
		"frequency = 5 Hz", "frequency = 245 Hz" },
    NamingCase{ "time_4ms_step_2.5", ZDomain::Def::Time, 0.004f, "2.5", 49,
		"frequency = 2.5 Hz", "frequency = 122.5 Hz" },
    // A step of 0 counts with the default step instead of looping.
    NamingCase{ "step_0", ZDomain::Def::Time, 0.004f, "0", 24,
		nullptr, nullptr },
    NamingCase{ "step_negative", ZDomain::Def::Time, 0.004f, "-5", 24,
		nullptr, nullptr },
    NamingCase{ "depth_metres", ZDomain::Def::DepthMeter, 5.f, "0.01", 10,
		"frequency = 0.01 cycles/m", "frequency = 0.1 cycles/m" },
    NamingCase{ "depth_feet", ZDomain::Def::DepthFeet, 10.f, "0.01", 5,
		"frequency = 0.01 cycles/ft", "frequency = 0.05 cycles/ft" } ),
    []( const auto& info ) { return std::string(info.param.what) == "time_4ms_step_2.5"
			     ? std::string("time_4ms_step_2_5") : std::string(info.param.what); } );


// ---- the binning ------------------------------------------------------------

namespace
{
// Every bin tested, as the attribute's definition says.
std::vector<float> binEveryBin( const Eigen::Array2Xf& R, float step,
				int nrbins )
{
    std::vector<float> S( size_t(nrbins)*R.cols(), 0.f );
    for ( int j=0; j<nrbins; j++ )
    {
	// Same single-precision expressions as in addToFrequencyBins(); in double, frequencies on a
	// rounded edge could land in another bin and the comparison would fail.
	const float c = float(j+1) * step;
	const float h = step * 0.5f;
	for ( int s=0; s<R.cols(); s++ )
	    if ( c - h <= R(0,s) && R(0,s) < h + c )
		S[size_t(j)*R.cols()+s] += R(1,s);
    }
    return S;
}
}


TEST( EFDSpectrumBins, EdgesAndOutliers )
{
    const float step = 5.f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // bin 0 is [2.5,7.5), bin 23 is [117.5,122.5)
    const std::vector<float> freqs = { 2.5f, 7.5f, 2.4999998f, 0.f, 122.5f,
		117.5f, 122.49999f, nan, 1e30f, -7.5f, 60.f };
    // 7.5 shows the edge rule: q is 0.5, so bins 0 to 2 are tried; bin 0 ends before 7.5 and bin 1
    // starts at it. For 122.5 the tries are 23 to 25, but 23 excludes its upper edge and the
    // others do not exist.
    const std::vector<int> expbin = { 0, 1, -1, -1, -1, 23, 23, -1, -1, -1, 11 };
    Eigen::Array2Xf R( 2, freqs.size() );
    // Each sample has its own non-zero amplitude, so a value added to the wrong sample shows up.
    for ( size_t s=0; s<freqs.size(); s++ )
	{ R(0,s) = freqs[s]; R(1,s) = 1.f + float(s); }

    std::vector<int> rows( 24 );
    for ( int j=0; j<24; j++ ) rows[j] = j;
    std::vector<float> S( 24*freqs.size(), 0.f );
    addToFrequencyBins( R, step, rows, S, int(freqs.size()) );
    for ( size_t s=0; s<freqs.size(); s++ )
	for ( int j=0; j<24; j++ )
	    EXPECT_EQ( S[j*freqs.size()+s], j==expbin[s] ? R(1,s) : 0.f )
		<< "frequency " << freqs[s] << " bin " << j;
}


// The direct bin index gives what testing every bin gives, on random and
// on edge frequencies of steps that do not divide evenly.
TEST( EFDSpectrumBins, SameAsEveryBinTested )
{
    std::mt19937 gen( 11 );
    for ( float step : { 5.f, 0.3f, 1.7f, 0.01f } )
    {
	const int nrbins = 40;
	// Reaches beyond the bins on both sides, so frequencies that belong to no bin are drawn as
	// well.
	std::uniform_real_distribution<float> unif( -step, (nrbins+2)*step );
	const int n = 4000;
	Eigen::Array2Xf R( 2, n );
	for ( int s=0; s<n; s++ )
	{
	    // Runs from 0 to 41, and centre j x step belongs to bin j-1; the first and last centres
	    // therefore lie just outside the 40 bins.
	    const int j = s % (nrbins+2);
	    const float c = float(j) * step, h = step * 0.5f;
	    // edges, their float neighbours, and random values
	    switch ( s % 4 )
	    {
		case 0: R(0,s) = c - h; break;
		// The largest float below the upper edge, which still belongs to the bin, whereas case 2
		// is the edge itself, which does not.
		case 1: R(0,s) = std::nextafter( c + h, 0.f ); break;
		case 2: R(0,s) = c + h; break;
		default: R(0,s) = unif( gen );
	    }
	    R(1,s) = 1.f;
	}
	std::vector<int> rows( nrbins );
	for ( int j=0; j<nrbins; j++ ) rows[j] = j;
	std::vector<float> S( size_t(nrbins)*n, 0.f );
	addToFrequencyBins( R, step, rows, S, n );
	// Amplitudes are all 1, so equality can be exact; a frequency that rounding puts in two bins
	// or in none must do so in both versions.
	EXPECT_EQ( S, binEveryBin(R,step,nrbins) ) << "step " << step;
    }
}
