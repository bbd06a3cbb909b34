/*
 * Tests writing and reading seismic volumes and 2D line data sets through SeisTrcWriter and
 * SeisTrcReader. Sample values come from a formula in position, component and time, so nrWrong()
 * can recompute what a trace must hold without keeping a copy. Each fixture test starts in a new
 * survey, writes an object, closes the writer and then reads with separate readers. Throughout,
 * get() returning false means either the end of the data or a failure, and isOK() tells the two
 * apart. Further tests damage files on purpose, read from several threads, and rerun the program
 * as a second process.
 */
#include "seis_testutil.h"
#include "errmsg.h"
#include "ioman.h"
#include "ptrman.h"
#include "seisioobjinfo.h"
#include "seisseldata.h"
#include "seistrcreader.h"
#include "seistrcwriter.h"
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace SeisTest;

namespace
{
// 3D test volume: every other stored trace of inline 104 missing, and the
// whole crossline 333 missing.
bool isWritten3D( const BinID& b )
{ return !(b.inl() == 104 && (b.crl()/3)%2 == 1) && b.crl() != 333; }

// 11 inlines by 18 crosslines make 198 positions, with 101 samples each. Inline 104 lacks 9
// crosslines and crossline 333 is absent on all inlines; 104/333 is in both groups, so 179 traces
// are written.
TrcKeyZSampling volumeSampling()
{
    TrcKeyZSampling tkzs( false );
    tkzs.hsamp_ = TrcKeySampling( BinID(100,300), BinID(120,351), BinID(2,3) );
    tkzs.zsamp_ = StepInterval<float>( 0.1f, 0.5f, 0.004f );
    return tkzs;
}

// Writes the test volume and returns its object, which the callers take into a PtrMan. Returns
// null if the entry cannot be created.
IOObj* writeVolume( const char* nm, int nrcomps=2, float offset=0 )
{
    IOObj* ioobj = IOM().createEntry( SeisTrcTranslatorGroup::ioContext(), nm );
    // EXPECT with an explicit return, since the ASSERT macros work only in functions returning
    // void.
    EXPECT_TRUE( ioobj );
    if ( !ioobj ) return nullptr;
    const TrcKeyZSampling tkzs = volumeSampling();
    SeisTrcWriter wrr( ioobj );
    wrr.setSampling( tkzs );
    BufferStringSet nms;
    for ( int ic=0; ic<nrcomps; ic++ )
	nms.add( BufferString("Comp ",ic) );
    wrr.setComponentNames( nms );
    SeisTrc trc( tkzs.nrZ(), nrcomps );
    trc.info().sampling = SamplingData<float>( tkzs.zsamp_ );
    for ( od_int64 idx=0; idx<tkzs.hsamp_.totalNr(); idx++ )
    {
	const BinID b = tkzs.hsamp_.atIndex( idx );
	if ( !isWritten3D(b) ) continue;
	trc.info().trckey = TrcKey( b );
	// Left undefined on purpose: the round-trip test expects the reader to deliver the survey's
	// own transform of the position.
	trc.info().coord = Coord::udf();
	fillTrace( trc, b.inl(), b.crl() );
	for ( int is=0; is<trc.size(); is++ )
	    trc.set( is, trc.get(is)+offset );
	EXPECT_TRUE( wrr.put(trc) ) << wrr.errMsg().getFullString();
    }
    EXPECT_TRUE( wrr.close() ) << wrr.errMsg().getFullString();
    return ioobj;
}

// Checks a trace against the analytic content written on the grid
// starting at z0; returns the number of differing samples.
int nrWrong( const SeisTrc& trc, float z0=0.1f, float offset=0 )
{
    int nr = 0;
    const float step = trc.info().sampling.step;
    for ( int ic=0; ic<trc.nrComponents(); ic++ )
	for ( int is=0; is<trc.size(); is++ )
	{
	    // A trace cut by a Z gate starts later, and adding up from that start may round
	    // differently from the writer. The sample is therefore mapped back to its index on the
	    // full grid: 0.204 gives (0.204-0.1)/0.004 = 26, and z is rebuilt as 0.1+26*0.004. This
	    // matters because the values are compared exactly.
	    const int gi = mNINT32( (trc.samplePos(is)-z0) / step );
	    const float z = z0 + step*float(gi);
	    if ( trc.get(is,ic) != sampleValue(trc.info().lineNr(),
		     trc.info().trcNr(),ic,z)+offset )
		nr++;
	}
    return nr;
}

// Accumulates in double over all components, giving the thread test one number to compare per
// reader.
double traceSum( const SeisTrc& trc )
{
    double s = 0;
    for ( int ic=0; ic<trc.nrComponents(); ic++ )
	for ( int is=0; is<trc.size(); is++ ) s += trc.get(is,ic);
    return s;
}

class SeisIO : public ::testing::Test
{
protected:
    // Runs before each test, so objects of one test are not present in the survey of another.
    void SetUp() override	{ root_ = makeSurvey(); }
    BufferString root_;
};
}


TEST_F( SeisIO, VolumeRoundTripsWithMissingTraces )
{
    PtrMan<IOObj> ioobj = writeVolume( "Vol A" );
    ASSERT_TRUE( ioobj );
    SeisTrcReader rdr( ioobj );
    ASSERT_TRUE( rdr.isOK() ) << rdr.errMsg().getFullString();
    EXPECT_FALSE( rdr.is2D() );
    EXPECT_EQ( rdr.storedSampling(), volumeSampling() );
    EXPECT_EQ( rdr.nrComponents(), 2 );
    EXPECT_EQ( rdr.componentNames().get(1), "Comp 1" );
    ASSERT_TRUE( rdr.prepareWork() );
    SeisTrc trc;
    od_int64 nrread = 0, nrexp = 0;
    // Sorts before any position in the volume, so the first comparison holds. As the order must be
    // strictly rising, a trace delivered twice fails too.
    BinID prev( -1, -1 );
    const TrcKeySampling hs = volumeSampling().hsamp_;
    for ( od_int64 idx=0; idx<hs.totalNr(); idx++ )
	if ( isWritten3D(hs.atIndex(idx)) ) nrexp++;
    while ( rdr.get(trc) )
    {
	const BinID b = trc.info().binID();
	ASSERT_TRUE( isWritten3D(b) ) << b.toString();
	ASSERT_TRUE( prev < b );		// inline-major order
	prev = b;
	ASSERT_EQ( trc.size(), volumeSampling().nrZ() );
	ASSERT_EQ( nrWrong(trc), 0 ) << b.toString();
	const Coord exp = SI().transform( b );
	ASSERT_EQ( trc.info().coord, exp );
	nrread++;
    }
    EXPECT_TRUE( rdr.isOK() ) << rdr.errMsg().getFullString();
    EXPECT_EQ( nrread, nrexp );
    // A position without a trace is an ordinary answer, not an error: getAt() returns false,
    // isOK() stays true, and the same reader can go on to fetch 104/306 below.
    EXPECT_FALSE( rdr.getAt(TrcKey(BinID(104,303)),trc) );	// missing
    EXPECT_FALSE( rdr.getAt(TrcKey(BinID(101,300)),trc) );	// off grid
    EXPECT_FALSE( rdr.getAt(TrcKey(BinID(130,300)),trc) );	// outside
    EXPECT_TRUE( rdr.isOK() );
    // 306/3 = 102 is even, so this trace of inline 104 was written.
    ASSERT_TRUE( rdr.getAt(TrcKey(BinID(104,306)),trc) );
    EXPECT_EQ( nrWrong(trc), 0 );
}

TEST_F( SeisIO, SelectionLimitsTracesAndZ )
{
    PtrMan<IOObj> ioobj = writeVolume( "Vol Sel", 1 );
    SeisTrcReader rdr( ioobj );
    auto* sd = new Seis::RangeSelData( false );
    sd->setInlRange( Interval<int>(107,102) );	// reversed on purpose
    // On the crossline step of 3 this leaves 312, 315 and 318.
    sd->setCrlRange( Interval<int>(310,320) );
    // The gate start falls between sample 25 at 0.2 s and sample 26 at 0.204 s, so it must be
    // rounded up to stay inside the gate.
    sd->setZRange( Interval<float>(0.2010f,0.3f) );
    rdr.setSelData( sd );
    ASSERT_TRUE( rdr.prepareWork() );
    SeisTrc trc;
    TypeSet<BinID> got;
    while ( rdr.get(trc) )
    {
	got.add( trc.info().binID() );
	EXPECT_EQ( nrWrong(trc), 0 );
	// First stored sample at or after the gate start: 0.204 s.
	EXPECT_NEAR( trc.info().sampling.start, 0.204f, 1e-6f );
	EXPECT_NEAR( trc.samplePos(trc.size()-1), 0.3f, 1e-6f );
    }
    // Inlines 102, 104 (crl 315 missing there), 106 on crl 312, 315, 318.
    const TypeSet<BinID> exp { BinID(102,312), BinID(102,315), BinID(102,318),
			       BinID(104,312), BinID(104,318), BinID(106,312),
			       BinID(106,315), BinID(106,318) };
    ASSERT_EQ( got.size(), exp.size() );
    for ( int idx=0; idx<got.size(); idx++ )
	EXPECT_EQ( got[idx], exp[idx] ) << idx;

    // One single trace, as the mistie estimators read them.
    SeisTrcReader one( ioobj );
    auto* sd1 = new Seis::RangeSelData( false );
    sd1->setTrcKey( TrcKey(BinID(110,330)) );
    // Wider than the stored 0.1 to 0.5 s, so the whole trace must come back, neither padded nor
    // refused.
    sd1->setZRange( Interval<float>(0.f,2.f) );
    one.setSelData( sd1 );
    // get() is called here without prepareWork(), which must work as well.
    ASSERT_TRUE( one.get(trc) );
    EXPECT_EQ( trc.info().binID(), BinID(110,330) );
    EXPECT_EQ( trc.size(), volumeSampling().nrZ() );
    // The selection holds one trace, so the second call reports the end of the data without an
    // error.
    EXPECT_FALSE( one.get(trc) );
    EXPECT_TRUE( one.isOK() );
    SeisTrcReader none( ioobj );
    auto* sd2 = new Seis::RangeSelData( false );
    sd2->setTrcKey( TrcKey(BinID(110,333)) );	// a missing trace
    none.setSelData( sd2 );
    EXPECT_FALSE( none.get(trc) );
    EXPECT_TRUE( none.isOK() );
}

TEST_F( SeisIO, LineDataSetRoundTrips )
{
    uiString err;
    const Pos::GeomID g1 = Survey::GM().addNewEntry( straightLine("Line 1",
		1,40,Coord(612000,6723000),20.,12.5), err );
    const Pos::GeomID g2 = Survey::GM().addNewEntry( straightLine("Line 2",
		101,160,Coord(612200,6722800),110.,12.5), err );
    ASSERT_TRUE( g1.is2D() && g2.is2D() ) << err.getFullString();
    PtrMan<IOObj> ioobj = IOM().createEntry(
		SeisTrc2DTranslatorGroup::ioContext(), "Seis 2D" );
    ASSERT_TRUE( ioobj );
    {
	// The samplings are given for g2 first and the traces for g1 first; the data set is expected
	// to list g1, then g2.
	SeisTrcWriter wrr( ioobj );
	wrr.setLineSampling( g2, StepInterval<int>(101,160,1),
			     StepInterval<float>(0.f,0.8f,0.004f) );
	wrr.setLineSampling( g1, StepInterval<int>(1,40,1),
			     StepInterval<float>(0.f,0.6f,0.002f) );
	for ( Pos::GeomID g : {g1,g2} )
	{
	    const auto* geom = Survey::GM().getGeometry( g )->as2D();
	    // Each line has its own Z sampling: 0.6/0.002+1 = 301 samples for g1 and 0.8/0.004+1 = 201
	    // for g2.
	    const int n = g == g1 ? 301 : 201;
	    SeisTrc trc( n );
	    trc.info().sampling = SamplingData<float>( 0.f, g==g1 ? 0.002f
								   : 0.004f );
	    for ( const auto& p : geom->data().positions() )
	    {
		if ( p.nr_ == 120 ) continue;	// a missing trace
		trc.info().trckey = TrcKey( g, p.nr_ );
		trc.info().coord = Coord::udf();
		// The geometry ID stands in for the line number in the formula. nrWrong() uses lineNr(),
		// so the two must agree for a 2D trace.
		fillTrace( trc, g.asInt(), p.nr_ );
		ASSERT_TRUE( wrr.put(trc) ) << wrr.errMsg().getFullString();
	    }
	}
	ASSERT_TRUE( wrr.close() ) << wrr.errMsg().getFullString();
    }

    const Seis2DDataSet ds( *ioobj );
    BufferStringSet lnms; TypeSet<Pos::GeomID> gids;
    ds.getLineNames( lnms ); ds.getGeomIDs( gids );
    EXPECT_EQ( gids, (TypeSet<Pos::GeomID>{g1,g2}) );
    EXPECT_EQ( lnms, (BufferStringSet{"Line 1","Line 2"}) );
    BufferStringSet wnms; TypeSet<Pos::GeomID> wids;
    SeisIOObjInfo::getLinesWithData( wnms, wids );
    EXPECT_EQ( wids, gids );
    EXPECT_EQ( wnms, lnms );

    const SeisIOObjInfo info( ioobj );
    ASSERT_TRUE( info.isOK() ) << info.errMsg().getFullString();
    EXPECT_TRUE( info.is2D() );
    TrcKeyZSampling rg;
    ASSERT_TRUE( info.getRanges(rg) );
    // The ranges span both lines, including the unused numbers 41 to 100 between them, and the Z
    // stop is that of the deeper line.
    EXPECT_EQ( rg.hsamp_.trcRange(), StepInterval<int>(1,160,1) );
    EXPECT_EQ( rg.zsamp_.stop, 0.8f );

    // Per-trace reads as the mistie estimators do them.
    for ( const auto& tc : { std::make_pair(g1,17), std::make_pair(g2,155),
			     std::make_pair(g2,120) } )
    {
	SeisTrcReader rdr( ioobj );
	auto* sd = new Seis::RangeSelData( true );
	sd->setGeomID( tc.first );
	sd->setTrcNrRange( Interval<int>(tc.second,tc.second) );
	sd->setZRange( Interval<float>(0.1f,0.3f) );
	rdr.setSelData( sd );
	SeisTrc trc;
	if ( tc.second == 120 )
	    { EXPECT_FALSE( rdr.get(trc) ); EXPECT_TRUE( rdr.isOK() ); continue; }
	ASSERT_TRUE( rdr.get(trc) ) << rdr.errMsg().getFullString();
	EXPECT_EQ( trc.info().geomID(), tc.first );
	EXPECT_EQ( trc.info().trcNr(), tc.second );
	// The coordinate was undefined when written, so it has to come from the line geometry.
	EXPECT_EQ( trc.info().coord, Survey::GM().getGeometry(tc.first)
				->as2D()->getPosByTrcNr(tc.second) );
	EXPECT_NEAR( trc.info().sampling.start, 0.1f, 1e-6f );
	EXPECT_NEAR( trc.samplePos(trc.size()-1), 0.3f, 1e-6f );
	// The lines start at 0 s, unlike the volume, so the grid origin must be passed.
	EXPECT_EQ( nrWrong(trc,0.f), 0 );
	EXPECT_FALSE( rdr.get(trc) );
    }

    // Without a selection: every trace of every line.
    SeisTrcReader all( ioobj );
    SeisTrc trc;
    int nr = 0;
    while ( all.get(trc) ) { nr++; EXPECT_EQ( nrWrong(trc,0.f), 0 ); }
    EXPECT_TRUE( all.isOK() );
    EXPECT_EQ( nr, 40 + 59 );
}

TEST_F( SeisIO, ConcurrentReadersGetIdenticalData )
{
    PtrMan<IOObj> ioobj = writeVolume( "Vol Threads" );
    const int nrthreads = 8;
    std::vector<double> sums( nrthreads, 0 );
    // Each thread writes only to its own element, so no lock is needed. The results are checked
    // after the join.
    std::vector<int> counts( nrthreads, 0 ), wrong( nrthreads, 0 );
    std::vector<std::thread> threads;
    for ( int it=0; it<nrthreads; it++ )
	threads.emplace_back( [&,it]
	{
	    // One reader and one trace buffer per thread; only the object is shared.
	    SeisTrcReader rdr( ioobj );
	    SeisTrc trc;
	    // Half the threads read sequentially, half at random.
	    if ( it % 2 )
	    {
		while ( rdr.get(trc) )
		{ sums[it] += traceSum( trc ); counts[it]++;
		  wrong[it] += nrWrong( trc ); }
	    }
	    else
	    {
		const TrcKeySampling hs = volumeSampling().hsamp_;
		// Walks the grid from last to first through getAt(), which returns false for the missing
		// traces, so the count must equal that of the sequential readers.
		for ( od_int64 i=hs.totalNr()-1; i>=0; i-- )
		    if ( rdr.getAt(TrcKey(hs.atIndex(i)),trc) )
		    { sums[it] += traceSum( trc ); counts[it]++;
		      wrong[it] += nrWrong( trc ); }
	    }
	} );
    // The threads hold references to local variables, so all must have ended before these are read
    // or go out of scope.
    for ( auto& t : threads ) t.join();
    for ( int it=0; it<nrthreads; it++ )
    {
	EXPECT_EQ( wrong[it], 0 ) << it;
	EXPECT_EQ( counts[it], counts[0] ) << it;
	EXPECT_GT( counts[it], 0 );
    }
    // The same traces, though summed in other orders.
    for ( int it=1; it<nrthreads; it++ )
	EXPECT_NEAR( sums[it], sums[0], 1e-6*std::fabs(sums[0]) ) << it;
}

TEST_F( SeisIO, FailedWritesKeepTheOldVolume )
{
    PtrMan<IOObj> ioobj = writeVolume( "Vol Keep", 1 );
    const BufferString fnm = ioobj->mainFileName();
    BufferString before;
    // The bytes of a good volume, to be compared after three failed attempts to write to the same
    // object.
    ASSERT_TRUE( File::getContent(fnm.buf(),before) );
    {
	// Abandoned without close().
	SeisTrcWriter wrr( ioobj );
	wrr.setSampling( volumeSampling() );
	SeisTrc trc( volumeSampling().nrZ() );
	trc.info().sampling = SamplingData<float>( volumeSampling().zsamp_ );
	trc.info().trckey = TrcKey( BinID(100,300) );
	// The writer is destroyed at the end of this block with one trace accepted. That must not
	// replace the existing file.
	ASSERT_TRUE( wrr.put(trc) );
    }
    {
	// A trace outside the sampling: the write fails as a whole.
	SeisTrcWriter wrr( ioobj );
	wrr.setSampling( volumeSampling() );
	SeisTrc trc( volumeSampling().nrZ() );
	trc.info().sampling = SamplingData<float>( volumeSampling().zsamp_ );
	trc.info().trckey = TrcKey( BinID(100,300) );
	ASSERT_TRUE( wrr.put(trc) );
	// Inline 200 lies beyond the last inline of the sampling, 120.
	trc.info().trckey = TrcKey( BinID(200,300) );
	EXPECT_FALSE( wrr.put(trc) );
	EXPECT_TRUE( BufferString(wrr.errMsg().getFullString())
			.contains("Vol Keep") );
	// close() must fail too; otherwise the one good trace would replace the old volume.
	EXPECT_FALSE( wrr.close() );
    }
    {
	// Unwritable folder: cannot even start.
	PtrMan<IOObj> bad = ioobj->clone();
	// Set on a clone, so that ioobj keeps pointing to the real file.
	bad->setFileName( "/nonexistent-dir/vol.cbvs" );
	SeisTrcWriter wrr( bad );
	SeisTrc trc( volumeSampling().nrZ() );
	trc.info().trckey = TrcKey( BinID(100,300) );
	// The constructor returns no status, so the failure is first seen here, with the path in the
	// message.
	EXPECT_FALSE( wrr.put(trc) );
	EXPECT_TRUE( BufferString(wrr.errMsg().getFullString())
			.contains("/nonexistent-dir/vol.cbvs") );
	EXPECT_FALSE( wrr.close() );
    }
    BufferString after;
    ASSERT_TRUE( File::getContent(fnm.buf(),after) );
    EXPECT_TRUE( before == after );
    // No temporary files left behind.
    BufferStringSet fnms;
    // Looks in the volume's own folder for leftovers of the abandoned and failed writes.
    File::listDir( FilePath(fnm.buf()).pathOnly().buf(), fnms );
    for ( const auto& f : fnms )
	EXPECT_FALSE( f.endsWith(".tmp") ) << f;
}

namespace
{
// Each value stands for one kind of harm done by damage(), and is paired below with the text the
// reader's error must contain.
enum class Damage { Missing, Empty, BadFirstLine, HeaderText, Truncated,
		    TraceRecord, WrongKind };
struct DamageCase { Damage dmg; const char* why; };

// Loads the whole file, alters it in memory and writes it back. A failed ASSERT leaves only this
// function, not the calling test.
void damage( const BufferString& fnm, Damage d )
{
    BufferString c;
    ASSERT_TRUE( File::getContent(fnm.buf(),c) );
    std::string s = c.stdStr();
    switch ( d )
    {
	// Returns at once, because the write at the end would create the file again.
	case Damage::Missing: File::remove( fnm.buf() ); return;
	case Damage::Empty: s.clear(); break;
	// Index 3 falls within the leading tag #OrvBinary, which becomes #OrXBinary.
	case Damage::BadFirstLine: s[3] = 'X'; break;
	case Damage::HeaderText:
	    { const size_t p = s.find( "Nr samples" );
	      // The key is 10 characters long, so p+12 lies two characters past its end, in the value
	      // part of the entry.
	      ASSERT_NE( p, std::string::npos ); s[p+12] = 'q'; } break;
	case Damage::Truncated: s.resize( s.size() - 100 ); break;
	case Damage::TraceRecord:
	{
	    long long txt, offs;
	    // The second number on the first line is taken as the byte offset at which the trace
	    // records begin.
	    ASSERT_EQ( std::sscanf(s.c_str(),"#OrvBinary %lld %lld",&txt,&offs),
		       2 );
	    s[size_t(offs)+1] = 'Z';	// first trace's present flag
	    break;
	}
	case Damage::WrongKind:
	    { const size_t p = s.find( "Seismic Volume" );
	      // The replacement also has 14 characters, so nothing after it shifts and the offsets in
	      // the first line stay valid. The kind is then the only thing wrong.
	      ASSERT_NE( p, std::string::npos ); s.replace( p, 14,
							"Seismic Volumf" ); }
	    break;
    }
    // The temporary stream closes at the end of this statement, so the damaged bytes are in place
    // before a reader opens the file.
    std::ofstream( fnm.buf(), std::ios::binary|std::ios::trunc ) << s;
}
}

class SeisDamaged : public SeisIO, public ::testing::WithParamInterface<DamageCase>
{};

TEST_P( SeisDamaged, FailsWithObjectAndFileNamed )
{
    PtrMan<IOObj> ioobj = writeVolume( "Vol Damaged", 1 );
    const BufferString fnm = ioobj->mainFileName();
    damage( fnm, GetParam().dmg );
    SeisTrcReader rdr( ioobj );
    SeisTrc trc;
    int nr = 0;
    while ( rdr.get(trc) ) nr++;
    // The loop above also ends on a plain end of data; only isOK() shows that it was a failure.
    ASSERT_FALSE( rdr.isOK() );
    const BufferString msg( rdr.errMsg().getFullString() );
    EXPECT_TRUE( msg.contains("'Vol Damaged'") ) << msg;
    EXPECT_TRUE( msg.contains(fnm.buf()) ) << msg;
    EXPECT_TRUE( msg.contains(GetParam().why) ) << msg;
    // Holds for the damaged trace record as well, because the record hit is the first one.
    EXPECT_EQ( nr, 0 );
    // A changed byte in a trace record leaves the header and the file size as they were, so no
    // failure is asserted for the object info in that case.
    if ( GetParam().dmg != Damage::TraceRecord )
    {
	EXPECT_FALSE( SeisIOObjInfo(ioobj).isOK() );
    }
}

// The trace record case expects 100/300, the first position written by writeVolume().
INSTANTIATE_TEST_SUITE_P( Files, SeisDamaged, ::testing::Values(
	DamageCase{ Damage::Missing, "cannot open" },
	DamageCase{ Damage::Empty, "empty or truncated" },
	DamageCase{ Damage::BadFirstLine, "bad first line" },
	DamageCase{ Damage::HeaderText, "damaged header" },
	DamageCase{ Damage::Truncated, "truncated" },
	DamageCase{ Damage::TraceRecord, "damaged trace record at 100/300" },
	DamageCase{ Damage::WrongKind, "file type" } ) );

TEST_F( SeisIO, DamagedLineOfADataSetIsNamed )
{
    uiString err;
    const Pos::GeomID g = Survey::GM().addNewEntry( straightLine("Line D",
		1,10,Coord(612000,6723000),0.,25.), err );
    PtrMan<IOObj> ioobj = IOM().createEntry(
		SeisTrc2DTranslatorGroup::ioContext(), "Seis 2D D" );
    {
	SeisTrcWriter wrr( ioobj );
	wrr.setLineSampling( g, StepInterval<int>(1,10,1),
			     StepInterval<float>(0.f,0.1f,0.004f) );
	// 0.1/0.004+1 = 26 samples, matching the line sampling above.
	SeisTrc trc( 26 );
	trc.info().sampling = SamplingData<float>( 0.f, 0.004f );
	for ( int nr=1; nr<=10; nr++ )
	    { trc.info().trckey = TrcKey( g, nr ); ASSERT_TRUE( wrr.put(trc) ); }
	ASSERT_TRUE( wrr.close() );
    }
    // For a 2D data set the main file name is a folder, with one file per line named after its
    // geometry ID.
    const BufferString lfnm = FilePath( ioobj->mainFileName().buf(),
		BufferString("",g.asInt(),".2dl").buf() ).fullPath();
    ASSERT_TRUE( File::exists(lfnm.buf()) );
    damage( lfnm, Damage::Truncated );
    SeisTrcReader rdr( ioobj );
    auto* sd = new Seis::RangeSelData( true );
    sd->setGeomID( g );
    rdr.setSelData( sd );
    SeisTrc trc;
    EXPECT_FALSE( rdr.get(trc) );
    const BufferString msg( rdr.errMsg().getFullString() );
    // The message must name both the data set and the file of the line, since the folder alone
    // would not tell which line is damaged.
    EXPECT_TRUE( msg.contains("'Seis 2D D'") && msg.contains(lfnm.buf()) )
	<< msg;
    // The whole folder gone.
    File::removeDir( ioobj->mainFileName().buf() );
    SeisTrcReader gone( ioobj );
    // A missing folder is noticed on construction, before any trace is asked for.
    EXPECT_FALSE( gone.isOK() );
    EXPECT_TRUE( BufferString(gone.errMsg().getFullString())
		    .contains("folder is missing") );
}

// A second process reads what this one wrote: the test program runs itself
// again with ORV_SEIS_CHILD set, and that run reads instead of testing.
namespace
{
// Returns 0 in a normal run. In a child run it reads the volume and the line, writes a report and
// ends the process, so it does not return.
int runChildIfAsked()
{
    const char* job = std::getenv( "ORV_SEIS_CHILD" );
    if ( !job || !*job ) return 0;
    std::istringstream in( job );
    std::string root, surv, volnm, linenm, outfnm;
    // The job holds root, survey, volume, line and output file, split at '|', so none of these may
    // contain that character.
    std::getline( in, root, '|' ); std::getline( in, surv, '|' );
    std::getline( in, volnm, '|' ); std::getline( in, linenm, '|' );
    std::getline( in, outfnm, '|' );
    std::ofstream out( outfnm );
    BufferString err;
    if ( !IOM().setSurvey(root.c_str(),surv.c_str(),err) )
	{ out << "nosurvey " << err.buf() << "\n"; std::_Exit( 3 ); }
    PtrMan<IOObj> ioobj = IOM().getLocal( volnm.c_str(),
				SeisTrcTranslatorGroup::sGroupName() );
    if ( !ioobj ) { out << "noobject\n"; std::_Exit( 4 ); }
    SeisTrcReader rdr( ioobj );
    SeisTrc trc;
    int nr = 0, wrong = 0;
    // Counts on after a wrong trace, so that the report gives the full extent of a mismatch.
    while ( rdr.get(trc) ) { nr++; wrong += nrWrong( trc ); }
    out << "traces " << nr << " wrong " << wrong << " ok "
	<< (rdr.isOK() ? 1 : 0) << "\n";
    const auto* g = Survey::GM().getGeometry( linenm.c_str() );
    // If the line is not found, no second line is written, and the parent's text comparison fails.
    if ( g && g->as2D() )
    {
	const auto& posns = g->as2D()->data().positions();
	out << "line " << posns.size();
	for ( const auto& p : posns )
	    out << " " << p.nr_ << " " << OD::numText(p.coord_.x) << " "
		<< OD::numText(p.coord_.y);
	out << "\n";
    }
    // _Exit() runs no destructors, so without this close the buffered report could be lost.
    out.close();
    std::_Exit( 0 );
}
// Initialised before main() starts, so a child run does its job and exits before the test
// framework runs anything.
const int childran = runChildIfAsked();
}

TEST_F( SeisIO, SecondProcessReadsWhatWasWritten )
{
    (void)childran;
    PtrMan<IOObj> ioobj = writeVolume( "Vol Shared" );
    uiString err;
    Survey::Geometry2D* geom = straightLine( "Shared Line", 5, 12,
				Coord(612345.678901,6723456.123457), 33., 12.5 );
    // Holds a reference of the test's own to the geometry while the geometry manager is given it
    // too.
    RefMan<Survey::Geometry2D> keep( geom );
    ASSERT_TRUE( Survey::GM().addNewEntry(geom,err).is2D() )
	<< err.getFullString();

    const BufferString outfnm = FilePath( root_.buf(), "child.txt" ).fullPath();
    // SeisSurv is the default name used by makeSurvey(), and the field order must match that in
    // runChildIfAsked().
    const std::string job = std::string(root_.buf()) + "|SeisSurv|Vol Shared|"
			  + "Shared Line|" + outfnm.buf();
    const pid_t pid = fork();
    ASSERT_GE( pid, 0 );
    if ( pid == 0 )
    {
	// Set after the fork, so the variable exists in the child only and the parent's environment is
	// unchanged.
	setenv( "ORV_SEIS_CHILD", job.c_str(), 1 );
	// On Linux this path is the running program itself. The exec replaces all memory, so the child
	// can know the data only from disk.
	execl( "/proc/self/exe", "child", (char*)nullptr );
	// Reached only if the exec failed; 127 then fails the exit status check in the parent.
	std::_Exit( 127 );
    }
    int status = 0;
    // The report may be read only after the child has ended.
    ASSERT_EQ( waitpid(pid,&status,0), pid );
    ASSERT_TRUE( WIFEXITED(status) );
    EXPECT_EQ( WEXITSTATUS(status), 0 );
    std::ifstream in( outfnm.buf() );
    std::string line1, line2;
    std::getline( in, line1 ); std::getline( in, line2 );
    od_int64 nrexp = 0;
    const TrcKeySampling hs = volumeSampling().hsamp_;
    for ( od_int64 idx=0; idx<hs.totalNr(); idx++ )
	if ( isWritten3D(hs.atIndex(idx)) ) nrexp++;
    EXPECT_EQ( line1, "traces " + std::to_string(nrexp) + " wrong 0 ok 1" );
    std::string expline = "line 8";
    const double a = 33. * M_PI / 180.;
    // Uses the same order of operations as straightLine(), so the doubles and their text match
    // exactly. Numbers 5 to 12 make the 8 positions.
    for ( int nr=5; nr<=12; nr++ )
	expline += " " + std::to_string(nr) + " "
	    + OD::numText(612345.678901 + (nr-5)*12.5*std::cos(a)) + " "
	    + OD::numText(6723456.123457 + (nr-5)*12.5*std::sin(a));
    EXPECT_EQ( line2, expline );
}

TEST_F( SeisIO, RewritingOneLineKeepsTheOthers )
{
    uiString err;
    const Pos::GeomID g1 = Survey::GM().addNewEntry( straightLine("R1",
		1,20,Coord(612000,6723000),0.,25.), err );
    const Pos::GeomID g2 = Survey::GM().addNewEntry( straightLine("R2",
		1,20,Coord(612000,6723100),0.,25.), err );
    PtrMan<IOObj> ioobj = IOM().createEntry(
		SeisTrc2DTranslatorGroup::ioContext(), "Seis 2D R" );
    // Gives every sample of a trace the value val+nr, so a single sample tells which write a trace
    // came from. Lines not in gids are not mentioned to the writer at all.
    auto writeLines = [&]( const TypeSet<Pos::GeomID>& gids, float val )
    {
	SeisTrcWriter wrr( ioobj );
	for ( auto g : gids )
	    wrr.setLineSampling( g, StepInterval<int>(1,20,1),
				 StepInterval<float>(0.f,0.1f,0.004f) );
	SeisTrc trc( 26 );
	trc.info().sampling = SamplingData<float>( 0.f, 0.004f );
	for ( auto g : gids )
	    for ( int nr=1; nr<=20; nr++ )
	    {
		trc.info().trckey = TrcKey( g, nr );
		for ( int is=0; is<26; is++ ) trc.set( is, val+nr );
		EXPECT_TRUE( wrr.put(trc) );
	    }
	EXPECT_TRUE( wrr.close() ) << wrr.errMsg().getFullString();
    };
    writeLines( {g1,g2}, 100.f );
    writeLines( {g1}, 200.f );
    SeisTrcReader rdr( ioobj );
    SeisTrc trc;
    ASSERT_TRUE( rdr.getAt(TrcKey(g1,7),trc) );
    // The second write gives 200+7, while line g2 below must still hold 100+7 from the first.
    // Index 25 is the last sample.
    EXPECT_EQ( trc.get(25), 207.f );
    ASSERT_TRUE( rdr.getAt(TrcKey(g2,7),trc) );
    EXPECT_EQ( trc.get(25), 107.f );
    EXPECT_EQ( rdr.geomIDs().size(), 2 );
}
