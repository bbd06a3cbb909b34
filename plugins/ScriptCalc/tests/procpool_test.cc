/*
 * Tests the pool of child processes in which ExtProc runs a user's script. The normal path is to
 * take a ProcInst with getIdleInst(), fill its inputs, call compute(), read the outputs and give
 * it back with setInstIdle(); after a failure it goes to discardInst() instead. The tests go from
 * data layout and parameters through concurrent use and reuse to children that fail, hang or
 * cannot be started. Where children have to be gone, the ExtProc lives in an inner block, so that
 * its destructor has run before the check.
 */
#include "extproc.h"
#include "json.h"
#include "procinst.h"
#include "scriptfixture.h"
#include "scriptprotocol.h"

#include "file.h"
#include "filepath.h"
#include "survinfo.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <thread>

using namespace scriptfx;

namespace
{

//! Runs one exchange with every input sample set by fn(input,trace,sample)
template <class Fn>
bool exchange( ExtProc& ext, ProcInst* proc, int n, Fn fn, int z0=0,
	       int inl=100, int crl=200 )
{
    for ( int i=0; i<proc->nrInputs(); i++ )
	for ( int j=0; j<proc->nrTraces(); j++ )
	    for ( int k=0; k<n; k++ )
		EXPECT_TRUE( ext.setInput(proc,i,j,k,fn(i,j,k)) );
    // Only the result of compute() is returned. A refused input sample is reported above as a test
    // failure, but does not stop the exchange.
    return ext.compute( proc, z0, inl, crl );
}

// Input 1, trace 2, sample 3 gives 3 + 20 + 1000 = 1023. The values are whole and small enough for
// a float to hold exactly, so they can be compared with ==.
float ramp( int i, int j, int k )	{ return float( k + 10*j + 1000*i ); }


// Lets threads go on only when the given number has arrived. It works once: the count is not
// reset, so later callers pass straight through.
class Barrier
{
public:
    explicit Barrier( int nr ) : left_(nr) {}
    void wait()
    {
	std::unique_lock<std::mutex> lock( m_ );
	if ( --left_ <= 0 )
	    cv_.notify_all();
	else
	    cv_.wait( lock, [this]{ return left_ <= 0; } );
    }
private:
    std::mutex m_;
    std::condition_variable cv_;
    int left_;
};

} // namespace


class ProcPool : public ScriptTest {};

TEST_F( ProcPool, PassThroughCopiesTheCentreTrace )
{
    ExtProc ext( example("ex_copy.py"), python() );
    ASSERT_TRUE( ext.isOK() );
    ext.setSeisInfo( 1, 1, 25.f, 25.f, 1.f, 1.f );
    ProcInst* proc = ext.getIdleInst( 50 );
    ASSERT_NE( proc, nullptr );
    // Three exchanges with one process, each with other values, so that data left from an earlier
    // one would show.
    for ( int trc=0; trc<3; trc++ )
    {
	ASSERT_TRUE( exchange(ext,proc,50,[trc]( int, int, int k )
			{ return float(k*k) - trc; }) );
	for ( int k=0; k<50; k++ )
	    ASSERT_EQ( ext.getOutput(proc,0,k), float(k*k) - trc );
    }
    // Reading outside the range gives 1e30 and writing there returns false. The valid samples are
    // 0 to 49, and without a step-out there is only trace 0.
    EXPECT_EQ( ext.getOutput(proc,0,50), 1e30f );
    EXPECT_EQ( ext.getOutput(proc,1,0), 1e30f );
    EXPECT_FALSE( ext.setInput(proc,0,0,50,1.f) );
    EXPECT_FALSE( ext.setInput(proc,0,1,0,1.f) );
    ext.setInstIdle( proc );
    EXPECT_TRUE( ext.isOK() );
}


TEST_F( ProcPool, BlocksAreLaidOutAsAgreed )
{
    ExtProc ext( fixture("blocks.py"), python() );
    ASSERT_TRUE( ext.isOK() ) << ext.errMsg().message().getFullString();
    // One step each way in both directions gives 3 x 3 = 9 traces per input.
    ext.setStepOut( BinID(1,1) );
    ext.setSeisInfo( 3, 3, 12.5f, 25.f, 2.f, 0.5f );
    const int n = 30;
    ProcInst* proc = ext.getIdleInst( n );
    ASSERT_NE( proc, nullptr );
    EXPECT_EQ( proc->nrTraces(), 9 );
    EXPECT_EQ( proc->nrInputs(), 2 );
    ASSERT_TRUE( exchange(ext,proc,n,ramp,-7,321,654) );

    // The script is expected to repeat in output 0 what it was told, beginning with the 9 traces
    // and 2 inputs and ending with the 30 samples and the -7, 321 and 654 passed to exchange().
    const float head[] = { 9, 2, 2, 3, 3, SI().zStep(), 12.5f, 25.f, 2.f,
			   0.5f, n, -7, 321, 654 };
    for ( int k=0; k<14; k++ )
	EXPECT_EQ( ext.getOutput(proc,0,k), head[k] ) << k;
    // The parameter text is sent percent-encoded, so sample 14 must match the encoded size and not
    // the plain one.
    const BufferString partxt = ScriptProtocol::percentEncode(
						ext.getParamsText() );
    EXPECT_EQ( ext.getOutput(proc,0,14), float(partxt.size()) );

    // Each (input, trace) has its own weight: a wrong layout shows
    for ( int k=0; k<n; k++ )
    {
	// For input 1, trace 8, sample 0 the term is (1+100+8) * 1080 = 117720. Summing in double
	// keeps rounding out of the expected value until the final cast.
	double expected = 0.;
	for ( int i=0; i<2; i++ )
	    for ( int j=0; j<9; j++ )
		expected += (1 + i*100 + j) * double( ramp(i,j,k) );
	EXPECT_FLOAT_EQ( ext.getOutput(proc,1,k), float(expected) ) << k;
    }
    ext.setInstIdle( proc );
}


TEST_F( ProcPool, ScriptGetsTheUsersValues )
{
    ExtProc ext( fixture("dump_pars.py"), python() );
    ASSERT_TRUE( ext.isOK() ) << ext.errMsg().message().getFullString();
    const BufferString tmpdir = File::makeTempDir( "scriptpars" );
    // Blanks, quotes and a backslash in the file name make the path itself a test: if one is lost
    // or changed on the way to the script, the file is not found below.
    const BufferString dump = FilePath( tmpdir.buf(), "a b \"c\"\\.json" )
							.fullPath();
    ext.setZMargin( Interval<int>(-5,1) );
    ext.setStepOut( BinID(0,1) );
    ext.setSelection( 1 );
    // With six decimals this value would reach the script as zero.
    ext.setParam( 2, 1e-7f );
    ext.setParamStrValue( "Dump", dump );
    ext.setParamStrValue( "Note", "\xc3\xa9t\xc3\xa9 100%" );
    ext.setParamFValue( "Gain", 0.5f );
    ext.setSeisInfo( 1, 3, 1.f, 1.f, 1.f, 1.f );
    ProcInst* proc = ext.getIdleInst( 4 );
    ASSERT_NE( proc, nullptr );
    ASSERT_TRUE( exchange(ext,proc,4,ramp) );
    ext.setInstIdle( proc );

    BufferString txt;
    ASSERT_TRUE( File::getContent(dump.buf(),txt) );
    const json::Element got = json::parseText( txt );
    ASSERT_EQ( got.mValueType, json::ObjectVal ) << txt;
    // Using at() makes a missing key throw instead of adding a null member. The returned reference
    // points into the parsed tree, which outlives its uses here.
    const auto value = [&]( const char* key ) -> const json::Element&
    { return got.mMembers.at(key).mMembers.at("Value"); };
    EXPECT_EQ( value("ZSampMargin").mElements.at(0).mIntValue, -5 );
    EXPECT_EQ( value("StepOut").mElements.at(1).mIntValue, 1 );
    EXPECT_EQ( got.mMembers.at("Select").mMembers.size(), 1u );
    EXPECT_EQ( got.mMembers.at("Select").mMembers.at("Selection").mIntValue, 1 );
    EXPECT_FLOAT_EQ( float(value("Par_2").mDoubleValue), 1e-7f );
    EXPECT_EQ( value("Dump").mStringValue, dump );
    EXPECT_EQ( value("Note").mStringValue, "\xc3\xa9t\xc3\xa9 100%" );
    EXPECT_EQ( got.mMembers.at("Note").mMembers.at("Type").mStringValue,
	       "Select" );
    EXPECT_DOUBLE_EQ( value("Gain").mDoubleValue, 0.5 );
    File::removeDir( tmpdir.buf() );
}


TEST_F( ProcPool, GrowsToThePeakOfConcurrentComputations )
{
    ExtProc ext( example("ex_copy.py"), python() );
    ASSERT_TRUE( ext.isOK() );
    ext.setSeisInfo( 1, 1, 1.f, 1.f, 1.f, 1.f );
    const int nrthreads = 6;
    // Without this a quick thread could give its process back before another asks for one, and
    // fewer than six would be started.
    Barrier allhold( nrthreads );
    // Threads count their failures here and the main thread checks the total after joining them.
    std::atomic<int> nrbad( 0 );
    std::vector<std::thread> threads;
    for ( int t=0; t<nrthreads; t++ )
	threads.emplace_back( [&,t]
	{
	    for ( int round=0; round<20; round++ )
	    {
		ProcInst* proc = ext.getIdleInst( 16 + round );
		if ( !proc ) { nrbad++; return; }
		if ( round == 0 )
		    allhold.wait();	// all hold one at the same time
		// There are at most 35 samples, so t*1000+k differs between threads and data ending up in
		// another thread's process would show. The sample count grows each round, so a reused
		// process also has to adapt its buffers.
		for ( int k=0; k<16+round; k++ )
		    ext.setInput( proc, 0, 0, k, float(t*1000+k) );
		if ( !ext.compute(proc,0,t,round) )
		    nrbad++;
		for ( int k=0; k<16+round; k++ )
		    if ( ext.getOutput(proc,0,k) != float(t*1000+k) )
			nrbad++;
		ext.setInstIdle( proc );
	    }
	} );
    for ( auto& thr : threads )
	thr.join();
    EXPECT_EQ( nrbad, 0 );
    // Twenty rounds by six threads ask for 120 instances, but only the first round may start
    // processes.
    EXPECT_EQ( ext.nrProcsStarted(), nrthreads );
    EXPECT_EQ( ext.nrIdleProcs(), nrthreads );
    EXPECT_EQ( children().size(), size_t(nrthreads) );
    EXPECT_TRUE( ext.isOK() );
}


TEST_F( ProcPool, ReuseIsLastInFirstOut )
{
    ExtProc ext( example("ex_copy.py"), python() );
    ASSERT_TRUE( ext.isOK() );
    ext.setSeisInfo( 1, 1, 1.f, 1.f, 1.f, 1.f );
    ProcInst* first = ext.getIdleInst( 8 );
    ProcInst* second = ext.getIdleInst( 8 );
    ASSERT_TRUE( first && second );
    EXPECT_NE( first->pid(), second->pid() );
    // The one given back last must come out first, so handing back second and then first makes the
    // next call return first.
    ext.setInstIdle( second );
    ext.setInstIdle( first );
    EXPECT_EQ( ext.getIdleInst(8), first );
    EXPECT_EQ( ext.getIdleInst(8), second );
    EXPECT_EQ( ext.nrProcsStarted(), 2 );

    // Same size keeps the buffers and what they hold
    ASSERT_TRUE( exchange(ext,first,8,ramp) );
    EXPECT_TRUE( first->resize(8) );
    EXPECT_EQ( first->getOutput(0,7), 7.f );
    EXPECT_TRUE( first->resize(12) );
    EXPECT_EQ( first->nrSamples(), 12 );
    ext.setInstIdle( first );
    ext.setInstIdle( second );
}


TEST_F( ProcPool, DestroyingEndsEveryChildAndLeaksNothing )
{
    // Counted before the pool exists, so that a descriptor still open after its destruction makes
    // the numbers differ.
    const int fdsbefore = nrOpenFds();
    std::vector<pid_t> pids;
    BufferStringSet logs;
    {
	ExtProc ext( example("ex_copy.py"), python() );
	ASSERT_TRUE( ext.isOK() );
	ext.setSeisInfo( 1, 1, 1.f, 1.f, 1.f, 1.f );
	ProcInst* procs[3];
	for ( auto& proc : procs )
	{
	    proc = ext.getIdleInst( 4 );
	    ASSERT_NE( proc, nullptr );
	    // Process ids and log paths are noted while the instances exist, because they are needed
	    // after the pool has gone.
	    pids.push_back( proc->pid() );
	    logs.add( proc->logPath() );
	}
	for ( auto* proc : procs )
	    ext.setInstIdle( proc );
	EXPECT_EQ( children().size(), 3u );
    }
    for ( const pid_t pid : pids )
	EXPECT_TRUE( isGone(pid) ) << pid;
    for ( const auto& log : logs )
	EXPECT_FALSE( File::exists(log.buf()) ) << log;
    EXPECT_EQ( nrOpenFds(), fdsbefore );
}


TEST_F( ProcPool, FinishGivesTheExitCodeOr259 )
{
    ProcInst running;
    ASSERT_TRUE( running.start({python(),"-c","import time; time.sleep(60)"}) );
    // The child still sleeps at this point, and 259 is the code for a process that had not ended
    // by itself. A second call gives the same answer.
    EXPECT_EQ( running.finish(), 259 );
    EXPECT_EQ( running.finish(), 259 );	// once only

    ProcInst exited;
    ASSERT_TRUE( exited.start({python(),"-c",
	"import sys; sys.stderr.write('bye\\n'); sys.exit(5)"}) );
    // Waiting first makes sure that the child has ended; otherwise finish() could find it still
    // running and give 259 instead of 5.
    EXPECT_EQ( exited.waitForExit(60000), 5 );
    // Fetched before finish(), after which the log file must no longer exist.
    const BufferString logpath = exited.logPath();
    EXPECT_EQ( exited.finish(), 5 );
    EXPECT_TRUE( BufferString(exited.messages().message().getFullString())
							.contains("bye") );
    EXPECT_TRUE( log_.hasError("bye") );
    EXPECT_FALSE( File::exists(logpath.buf()) );

    ProcInst never;
    // An instance that was never started has nothing to end and gives 0.
    EXPECT_EQ( never.finish(), 0 );
}


// Scripts that misbehave while computing

struct ComputeCase
{
    const char*	name;
    const char*	script;
    int		nrgood;		//!< traces answered before the failure
    const char*	logmsg;		//!< in the host log
};

class ProcPoolFail : public ScriptTest,
		     public ::testing::WithParamInterface<ComputeCase> {};

TEST_P( ProcPoolFail, FailsTheExchangeWithoutHangOrLeftovers )
{
    const ComputeCase& cc = GetParam();
    std::vector<pid_t> pids;
    {
	ExtProc ext( fixture(cc.script), python() );
	ASSERT_TRUE( ext.isOK() ) << ext.errMsg().message().getFullString();
	ext.setSeisInfo( 1, 1, 1.f, 1.f, 1.f, 1.f );
	ProcInst* proc = ext.getIdleInst( 2000 );	// more than a pipe holds
	ASSERT_NE( proc, nullptr );
	pids.push_back( proc->pid() );
	// With nrgood at 2, two exchanges have to pass and the third has to fail.
	for ( int trc=0; trc<cc.nrgood; trc++ )
	    ASSERT_TRUE( exchange(ext,proc,2000,ramp) ) << trc;
	EXPECT_FALSE( exchange(ext,proc,2000,ramp) );
	EXPECT_FALSE( ext.isOK() );
	// Discarded and not set idle, so that the failed child is not handed out again.
	ext.discardInst( proc );

	// Once failed, stays failed: a later good exchange does not clear it
	ProcInst* other = ext.getIdleInst( 10 );
	// A failed pool may or may not give another instance; both are accepted, as long as the
	// failure stays.
	if ( other )
	{
	    pids.push_back( other->pid() );
	    exchange( ext, other, 10, ramp );
	    ext.discardInst( other );
	}
	EXPECT_FALSE( ext.isOK() );
    }
    EXPECT_TRUE( log_.hasError(cc.logmsg) ) << cc.logmsg;
    for ( const pid_t pid : pids )
	EXPECT_TRUE( isGone(pid) );
}

INSTANTIATE_TEST_SUITE_P( Scripts, ProcPoolFail, ::testing::Values(
    ComputeCase{ "exitsatstart", "exit_start.py", 0,
		 "external attribute" },
    ComputeCase{ "diesmidway", "die_mid.py", 2, "dying after two traces" },
    ComputeCase{ "writestoofew", "short_write.py", 0,
		 "ProcInst::readData - error reading from external attribute" } ),
    []( const auto& info ) { return std::string( info.param.name ); } );


TEST_F( ProcPool, CancelEndsAChildThatNeverAnswers )
{
    ExtProc ext( fixture("hang_trace.py"), python() );
    ASSERT_TRUE( ext.isOK() );
    ext.setSeisInfo( 1, 1, 1.f, 1.f, 1.f, 1.f );
    // Stays -1 while the worker is busy; then 0 for a failed exchange, 1 for a good one and 2 when
    // no instance was given.
    std::atomic<int> result( -1 );
    std::atomic<bool> holding( false );
    pid_t pid = -1;
    std::thread worker( [&]
    {
	ProcInst* proc = ext.getIdleInst( 100 );
	if ( !proc ) { result = 2; return; }
	pid = proc->pid();
	holding = true;
	result = exchange( ext, proc, 100, ramp ) ? 1 : 0;
	ext.discardInst( proc );
    } );
    // Watching the result as well ends this loop when the worker gets no instance and so never
    // sets the flag.
    while ( !holding && result < 0 )
	std::this_thread::sleep_for( std::chrono::milliseconds(10) );
    // Gives the worker time to get into compute(), so that cancel() meets an exchange that is
    // waiting for its answer.
    std::this_thread::sleep_for( std::chrono::milliseconds(200) );
    ext.cancel();
    // The process id is a plain variable written by the worker, so it may be read only after the
    // join.
    worker.join();
    EXPECT_EQ( result, 0 );
    EXPECT_TRUE( isGone(pid) );
    EXPECT_TRUE( ext.isCancelled() );
    EXPECT_FALSE( ext.isOK() );
    EXPECT_EQ( ext.getIdleInst(10), nullptr );
}


TEST_F( ProcPool, FailedStartGivesNoProcess )
{
    // The interpreter is there for the query and gone when computing starts
    const BufferString tmpdir = File::makeTempDir( "scriptgone" );
    const BufferString interp = FilePath( tmpdir.buf(), "py" ).fullPath();
    BufferString err;
    // The wrapper replaces itself with the real Python through exec and passes its arguments on
    // unchanged. It needs the execute permission set next to be started at all.
    ASSERT_TRUE( File::writeAtomic(interp.buf(),
	BufferString("#!/bin/sh\nexec ",python()," \"$@\"\n"),err) );
    ::chmod( interp.buf(), 0700 );
    ExtProc ext( example("ex_copy.py"), interp );
    ASSERT_TRUE( ext.isOK() ) << ext.errMsg().message().getFullString();
    File::removeDir( tmpdir.buf() );

    ext.setSeisInfo( 1, 1, 1.f, 1.f, 1.f, 1.f );
    EXPECT_EQ( ext.getIdleInst(10), nullptr );
    EXPECT_FALSE( ext.isOK() );
    const BufferString msgs = ext.errMsg().message().getFullString();
    EXPECT_TRUE( msgs.contains("ExtProcImpl::startInst - run error") ) << msgs;
    EXPECT_TRUE( msgs.contains("CreateProcess failed") ) << msgs;
    // The count covers successful starts only, so the failed attempt leaves it at zero.
    EXPECT_EQ( ext.nrProcsStarted(), 0 );
}
