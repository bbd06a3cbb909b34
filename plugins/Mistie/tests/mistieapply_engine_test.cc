// The mistie applier run by the attribute engine on stored data (a 2D line
// and a 3D volume) against a numpy/scipy reference of the whole trace: Z
// shift, phase rotation and scaling, shifts beyond the default margin, a
// missing entry and flags off.

#include "mistieapplier.h"
#include "mistiecorrectiondata.h"
#include "oraclerun.h"

#include "attribdescset.h"
#include "attribengine.h"
#include "attribfactory.h"
#include "attribparam.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "seistrc.h"
#include "seistrcwriter.h"
#include "survgeom2d.h"
#include "surveyfixture.h"
#include "survinfo.h"

#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace Attrib;

namespace
{

// 300 steps of 0.004 s span 0 to 1.2 s. The reference script gets both numbers again as the text
// "301 0.004", so a change here has to be made in those argument strings too.
const int cNrZ = 301;
const float cSr = 0.004f;
const char* cLineName = "Line West";
const char* cCubeName = "Cube A";
// The output window: reads up to 77 samples either side stay in the data.
const StepInterval<float> cOutZ( 0.3f, 0.9f, cSr );

// One run of the applier. The cases are filled by position, so a new field belongs at the end, or
// the values after it land in the wrong fields. Values whose flag is off still go into the
// correction file and must have no effect on the result.
struct ApplyCase
{
    // Names the test as well as the correction file and the memory data set, so it has to be
    // unique among the cases and hold only characters gtest accepts in a test name.
    const char*	name_;
    bool	is2d_;
    float	zshift_;	// ms
    float	phase_;		// degrees
    float	amp_;
    bool	doshift_ = true, dophase_ = true, doamp_ = true;
    bool	hasentry_ = true;
    bool	exact_ = false;	// bit-equal to the reference
};

std::ostream& operator<<( std::ostream& os, const ApplyCase& c )
{ return os << c.name_; }

// The trace at a position: the base trace times a position factor, so a
// mix-up of traces shows.
float traceFactor( int k )	{ return 1.f + 0.125f*k; }


// The survey, the 2D line and the 3D cube are made once per suite and shared; a test adds just its
// own correction files. The TEST_P cases and the TEST_F tests count as two suites for gtest, so
// setup and teardown run once for each of them.
class ApplierEngine : public ::testing::TestWithParam<ApplyCase>
{
protected:
    static void SetUpTestSuite()
    {
	Attrib::MistieApplier::initClass();
	root_ = new BufferString( File::makeTempDir("mistieapply") );
	SurveyInfo si;
	si.setName( "MistieApply" );
	si.setRanges( StepInterval<int>(1,3,1), StepInterval<int>(1,3,1),
		      StepInterval<float>(0.f,(cNrZ-1)*cSr,cSr) );
	si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
	si.setSurvDataType( SurveyInfo::Both2DAnd3D );
	BufferString err;
	ASSERT_TRUE( Survey::createAndSetSurvey(root_->buf(),"S",si,err) )
	    << err.buf();

	// Neutral corrections and all three flags off: the script is asked here just for its input
	// trace x, which then goes into the stored data, so test and reference work on the same
	// samples.
	const auto base = oracle::run( "mistie_apply_ref.py",
					     "301 0.004 0 0 1 0 0 0" );
	ASSERT_EQ( base.count("x"), 1u ) << "the numpy reference did not run";
	const std::vector<double>& x = base.at( "x" );
	ASSERT_EQ( int(x.size()), cNrZ );

	auto* g = new Survey::Geometry2D( cLineName );
	for ( int nr=1; nr<=5; nr++ )
	    g->add( nr, Coord(10.*nr,20.) );
	uiString uerr;
	geomid_ = Survey::GM().addNewEntry( g, uerr );
	ASSERT_TRUE( geomid_.is2D() ) << uerr.getFullString();

	SeisTrc trc( cNrZ );
	trc.info().sampling = SamplingData<float>( 0.f, cSr );
	{
	    PtrMan<IOObj> ioobj = IOM().createEntry(
			SeisTrc2DTranslatorGroup::ioContext(), cLineName );
	    ASSERT_TRUE( ioobj );
	    key2d_ = new MultiID( ioobj->key() );
	    SeisTrcWriter wrr( ioobj );
	    wrr.setLineSampling( geomid_, StepInterval<int>(1,5,1),
				 si.zRange() );
	    for ( int nr=1; nr<=5; nr++ )
	    {
		trc.info().trckey = TrcKey( geomid_, nr );
		for ( int iz=0; iz<cNrZ; iz++ )
		    trc.set( iz, float(x[iz])*traceFactor(nr) );
		ASSERT_TRUE( wrr.put(trc) );
	    }
	    ASSERT_TRUE( wrr.close() );
	}
	{
	    PtrMan<IOObj> ioobj = IOM().createEntry(
			SeisTrcTranslatorGroup::ioContext(), cCubeName );
	    ASSERT_TRUE( ioobj );
	    key3d_ = new MultiID( ioobj->key() );
	    SeisTrcWriter wrr( ioobj );
	    wrr.setSampling( si.sampling(false) );
	    for ( int inl=1; inl<=3; inl++ )
		for ( int crl=1; crl<=3; crl++ )
		{
		    trc.info().trckey = TrcKey( BinID(inl,crl) );
		    // The number runs 1 to 9 in inline, crossline order: inline 2, crossline 3 gives 6 and
		    // the factor 1.75. The comparison loop counts its keys in the same order.
		    const float f = traceFactor( 3*(inl-1)+crl );
		    for ( int iz=0; iz<cNrZ; iz++ )
			trc.set( iz, float(x[iz])*f );
		    ASSERT_TRUE( wrr.put(trc) );
		}
	    ASSERT_TRUE( wrr.close() );
	}
    }

    static void TearDownTestSuite()
    {
	if ( root_ ) File::removeDir( root_->buf() );
	delete root_; delete key2d_; delete key3d_;
	// Back to null for the second suite: if its setup stops halfway, the teardown must not delete
	// the old pointers again.
	root_ = nullptr; key2d_ = key3d_ = nullptr;
    }

    // The corrections file of a case: the case's values under the name of
    // its data, plus entries that must not be taken.
    static BufferString writeCorrections( const ApplyCase& c )
    {
	MistieCorrectionData cor;
	// Entries stand before and after the right one, with values large enough to show: taking this
	// one by mistake would shift by 99 ms, rotate by 99 degrees and scale by 9.
	cor.set( "Line East", 99.f, 99.f, 9.f );
	// A line has its entry under its bare name, a cube under "3D_" plus its name, here "3D_Cube
	// A".
	if ( c.hasentry_ )
	    cor.set( c.is2d_ ? cLineName : BufferString("3D_",cCubeName).buf(),
		     c.zshift_, c.phase_, c.amp_ );
	cor.set( "3D_Other cube", -99.f, -99.f, 0.1f );
	const BufferString fnm = FilePath( root_->buf(),
			BufferString(c.name_,".miscor").buf() ).fullPath();
	EXPECT_TRUE( cor.write(fnm) ) << cor.errMsg().buf();
	return fnm;
    }

    // Runs the applier on the stored data of the case into memory.
    static RefMan<MemSeisData> apply( const ApplyCase& c,
				      const char* corrfnm, uiString& err )
    {
	DescSet ds( c.is2d_ );
	const MultiID& key = c.is2d_ ? *key2d_ : *key3d_;
	const DescID stor = ds.getStoredID( key.toString().buf(), 0,
				c.is2d_ ? cLineName : cCubeName );
	const DescID target = ds.createDesc( "MistieApplier", "Corrected" );
	Desc* d = ds.getDesc( target );
	if ( !d ) { err = uiString( "no MistieApplier description" ); return {}; }
	d->setInput( 0, ds.getDesc(stor) );
	d->getValParam( "mistie_database" )->setValue( corrfnm );
	d->getValParam( "ApplyShift" )->setValue( c.doshift_ );
	d->getValParam( "ApplyPhase" )->setValue( c.dophase_ );
	d->getValParam( "ApplyAmp" )->setValue( c.doamp_ );

	const BufferString outid( "mem:applied ", c.name_ );
	// A result left under this name by an earlier run would otherwise be found if this one stored
	// nothing; the bad-file test uses each name for a 2D and a 3D run.
	MemSeisData::remove( outid.buf() );
	Engine eng( ds, target );
	eng.setNrProviderTrees( 1 );
	if ( c.is2d_ )
	{
	    eng.addLine( geomid_ );
	    eng.setZRange( cOutZ );
	}
	else
	{
	    TrcKeyZSampling tkzs = SI().sampling( false );
	    tkzs.zsamp_ = cOutZ;
	    eng.setSampling( tkzs );
	}
	eng.setOutput( new MemOutputSink(outid.buf()) );
	if ( !eng.execute() )
	    { err = eng.errMsg(); return {}; }
	// res takes its reference before the name is removed, so the data set lives on with the
	// caller.
	RefMan<MemSeisData> res = MemSeisData::find( outid.buf() );
	MemSeisData::remove( outid.buf() );
	return res;
    }

    static BufferString*	root_;
    static MultiID*		key2d_;
    static MultiID*		key3d_;
    static Pos::GeomID		geomid_;
};

BufferString* ApplierEngine::root_ = nullptr;
MultiID* ApplierEngine::key2d_ = nullptr;
MultiID* ApplierEngine::key3d_ = nullptr;
Pos::GeomID ApplierEngine::geomid_;

} // namespace


// The script computes the whole 301-sample trace, the applier just the output window from the
// stored data. The reference is for the base trace and is multiplied by the factor of each trace,
// which works because shift, rotation and scaling are all linear in the samples.
TEST_P( ApplierEngine, CorrectsEveryTraceAsTheReference )
{
    const ApplyCase& c = GetParam();
    const bool neutral = !c.hasentry_;
    const std::string args = std::string("301 0.004 ")
	+ std::to_string( neutral ? 0.f : c.zshift_ ) + " "
	+ std::to_string( neutral ? 0.f : c.phase_ ) + " "
	+ std::to_string( neutral ? 1.f : c.amp_ ) + " "
	+ (c.doshift_ ? "1 " : "0 ") + (c.dophase_ ? "1 " : "0 ")
	+ (c.doamp_ ? "1" : "0");
    const auto ref = oracle::run( "mistie_apply_ref.py", args );
    ASSERT_EQ( ref.count("expected"), 1u ) << "the numpy reference did not run";
    const std::vector<double>& exp = ref.at( "expected" );

    const BufferString corrfnm = writeCorrections( c );
    OD::LogRecorder log;
    uiString err;
    RefMan<MemSeisData> out = apply( c, corrfnm, err );
    const BufferString key = c.is2d_ ? BufferString( cLineName )
				     : BufferString( "3D_", cCubeName );
    const BufferString nokeymsg( "MistieApplier::prepareForComputeData - no "
				 "mistie corrections for: ", key );
    if ( !c.hasentry_ )
    {
	// Uncorrected data must not pass for corrected data
	EXPECT_FALSE( out );
	const std::string msg = err.getFullString();
	EXPECT_NE( msg.find(nokeymsg.buf()), std::string::npos ) << msg;
	EXPECT_NE( msg.find(corrfnm.buf()), std::string::npos ) << msg;
	EXPECT_TRUE( log.hasError(nokeymsg.buf()) );
	return;
    }
    ASSERT_TRUE( out ) << err.getFullString();
    ASSERT_EQ( out->is2D(), c.is2d_ );
    ASSERT_EQ( out->nrZ(), cOutZ.nrSteps()+1 );
    EXPECT_NEAR( out->zSampling().start, cOutZ.start, 1e-6 );

    EXPECT_FALSE( log.hasError(nokeymsg.buf()) );
    EXPECT_FALSE( log.hasError("error reading mistie correction file") );

    // Phase 0 needs no filter and +180 is an exact negation, so both get the tight tolerance. -180
    // is not taken as +180: the difference is 360, so that case counts as rotated and gets the
    // wide one.
    const bool rotated = c.dophase_ && !neutral && std::fabs(c.phase_) > 1e-6f
		      && std::fabs(c.phase_-180.f) > 1e-6f;
    double maxexp = 0;
    for ( double v : exp ) if ( std::isfinite(v) ) maxexp = std::max(maxexp,
								std::fabs(v));
    // A reference that is zero all over would let an all-zero output pass.
    ASSERT_GT( maxexp, 0.1 );
    // The host Hilbert filter is a short FIR: it matches the analytic
    // signal to about a percent on these wavelets.
    const double tol = c.exact_ ? 0. : rotated ? 1e-2*maxexp : 1e-5*maxexp;
    // Rounded, since 0.3f/0.004f may come out just below 75 and truncation would then compare each
    // sample with its neighbour. Output sample 0 belongs to reference sample 75, the last one,
    // 150, to 225.
    const int first = int( std::lround(cOutZ.start/cSr) );

    std::vector<TrcKey> tks;
    if ( c.is2d_ )
	for ( int nr=1; nr<=5; nr++ ) tks.push_back( TrcKey(geomid_,nr) );
    else
	for ( int inl=1; inl<=3; inl++ )
	    for ( int crl=1; crl<=3; crl++ )
		tks.push_back( TrcKey(BinID(inl,crl)) );
    for ( size_t it=0; it<tks.size(); it++ )
    {
	const TrcKey& tk = tks[it];
	SCOPED_TRACE( c.is2d_ ? std::to_string(tk.trcNr())
			      : std::to_string(it) );
	const float f = traceFactor( c.is2d_ ? tk.trcNr() : int(it)+1 );
	ASSERT_TRUE( out->isPresent(tk) );
	const float* trc = out->trace( tk );
	ASSERT_TRUE( trc );
	double maxerr = 0;
	int worst = -1;
	for ( int iz=0; iz<out->nrZ(); iz++ )
	{
	    const double e = exp[first+iz];
	    // The widest shift, 45 samples, reaches from 75 down to 30 or from 225 up to 270, inside 0
	    // to 300, so the reference has to be defined over the whole window.
	    ASSERT_TRUE( std::isfinite(e) ) << "reference undefined at " << iz;
	    ASSERT_TRUE( std::isfinite(trc[iz]) && !mIsUdf(trc[iz]) )
		<< "sample " << iz << " is " << trc[iz];
	    if ( c.exact_ )	// the stored samples themselves, or negated
	    {
		// Setup multiplied in float too, so float(e)*f gives the same bits; in double it might
		// differ in the last place.
		EXPECT_EQ( trc[iz], float(e)*f ) << iz;
	    }
	    const double d = std::fabs( trc[iz] - e*f );
	    if ( d > maxerr ) { maxerr = d; worst = iz; }
	}
	// The error grows with the trace factor, so the bound does as well. The extra 1e-6 part leaves
	// room for float rounding.
	EXPECT_LE( maxerr, tol*f + 1e-6*maxexp*f ) << "worst at sample " << worst;
    }
}


// -7 ms is -1.75 samples and 150.5 ms is 37.625, so the interpolation works at different fractions
// and in both directions. ShiftOnly and PhaseAndAmpOnly carry values for the operations switched
// off, and AllFlagsOff must give back the stored samples bit for bit.
INSTANTIATE_TEST_SUITE_P( Cases, ApplierEngine, ::testing::Values(
    // shift 2.5 samples, rotation and scale on a 2D line
    ApplyCase{ "Line2D", true, 10.f, 30.f, 1.5f },
    ApplyCase{ "Cube3D", false, -7.f, -90.f, 0.8f },
    // 45 and -40 samples: well beyond the default margin of 30
    ApplyCase{ "Line2DBeyondMargin", true, 180.f, 45.f, 1.f },
    ApplyCase{ "Cube3DBeyondMarginShiftOnly", false, -160.f, 0.f, 2.f },
    ApplyCase{ "Cube3DBeyondMarginRotated", false, 150.5f, -120.f, 0.5f },
    ApplyCase{ "Phase180Negates", false, 0.f, 180.f, 1.f, true, true, true,
	       true, true },
    ApplyCase{ "PhaseMinus180IsARotation", true, 0.f, -180.f, 1.f },
    ApplyCase{ "ShiftOnly", false, 20.f, 90.f, 3.f, true, false, false },
    ApplyCase{ "PhaseAndAmpOnly", true, 20.f, 60.f, 3.f, false, true, true },
    ApplyCase{ "AllFlagsOff", true, 12.f, 60.f, 2.f, false, false, false,
	       true, true },
    ApplyCase{ "Missing3DEntry", false, 0.f, 0.f, 1.f, true, true, true,
	       false, true },
    ApplyCase{ "Missing2DEntry", true, 0.f, 0.f, 1.f, true, true, true,
	       false, true } ),
    []( const auto& info ) { return std::string( info.param.name_ ); } );


// A correction file that cannot be read is no uncorrected copy: the
// computation fails, naming the file, and gives no data set.
TEST_F( ApplierEngine, UnreadableFileFailsTheComputation )
{
    const ApplyCase c{ "NoFile", false, 0.f, 0.f, 1.f };
    OD::LogRecorder log;
    uiString err;
    const BufferString nofile = FilePath( root_->buf(), "none.miscor" )
					.fullPath();
    RefMan<MemSeisData> out = apply( c, nofile, err );
    EXPECT_FALSE( out );
    EXPECT_TRUE( std::string(err.getFullString()).find(nofile.buf())
		 != std::string::npos ) << err.getFullString();
    EXPECT_TRUE( log.hasError(BufferString("MistieApplier - mistie "
		 "correction file '",nofile,"' cannot be read").buf()) );
}


// Correction files from outside: a shift of any size, a value that is not
// finite, a missing, a binary or an empty file each fail the computation
// with a message naming the file; no data set is made.
TEST_F( ApplierEngine, BadCorrectionFilesFailNamingTheFile )
{
    // Good entries for both the line and the cube come first, so the run's own corrections are in
    // the file; it must fail all the same, because one bad entry refuses the whole file.
    const std::string lines = std::string(cLineName) + ": 0\t0\t1\n"
			      "3D_" + cCubeName + ": 0\t0\t1\n";
    // content is written as is when create is true; why is the text the message must hold besides
    // the file name. The binary content gives its length, as its zero bytes would otherwise end
    // the string early.
    const struct { const char* name; std::string content; bool create;
		   const char* why; } cases[] = {
	{ "huge", lines + "Line D: 1e20\t0\t1\n#end\n", true,
	  "entry 'Line D': the Z shift 1e+20 is beyond the trace" },
	{ "large", lines + "Line E: -5e5\t0\t1\n#end\n", true,
	  "entry 'Line E': the Z shift -5e+05 is beyond the trace" },
	{ "nan", lines + "Line D: nan\t0\t1\n#end\n", true,
	  "entry 'Line D' is not three finite numbers" },
	{ "inf", lines + "Line D: 0\tinf\t1\n#end\n", true,
	  "entry 'Line D' is not three finite numbers" },
	{ "zeroscalar", lines + "Line D: 0\t0\t0\n#end\n", true,
	  "entry 'Line D': the amplitude scalar 0 is not above 0" },
	{ "twice", lines + "Line D: 1\t0\t1\nLine D: 2\t0\t1\n#end\n",
	  true, "entry 'Line D' is given twice with different values" },
	{ "missing", "", false, "cannot be read" },
	{ "binary", std::string("\x7f" "ELF\x01\x02\0\0zz\xff\xfe",12)
		    + "\n\x01\x02: \xff\n", true, "cannot be read" },
	{ "empty", "#end\n", true, "holds no corrections" },
    };
    for ( const bool is2d : { true, false } )
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( BufferString(cs.name,is2d ? " 2D" : " 3D").buf() );
	const BufferString fnm = FilePath( root_->buf(),
		BufferString("bad_",cs.name,".miscor").buf() ).fullPath();
	if ( cs.create )
	    std::ofstream( fnm.buf(), std::ios::binary ) << cs.content;
	const ApplyCase c{ cs.name, is2d, 0.f, 0.f, 1.f };
	uiString err;
	EXPECT_FALSE( apply(c,fnm,err) );
	const std::string msg = err.getFullString();
	EXPECT_NE( msg.find(fnm.buf()), std::string::npos ) << msg;
	EXPECT_NE( msg.find(cs.why), std::string::npos ) << msg;
    }
}
