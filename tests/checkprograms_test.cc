// The check programs: their comparison fails on a single differing element
// and says which values differ; the real programs pass with the exact result
// lines and exit status 0.

#include "efdchecks.h"
#include "padchecks.h"

#include "oraclerun.h"

#include <gtest/gtest.h>
#include <cctype>
#include <cstdio>
#include <limits>
#include <string>
#include <sys/wait.h>

namespace
{

// The status stays -1 when the pipe cannot be opened or the started shell does not exit normally,
// so a test for exit status 0 fails then too.
struct ProgramRun { std::string out; int status = -1; };

// popen passes on standard output only; what the program writes to standard error is not part of
// the compared text.
ProgramRun runProgram( const char* name )
{
    ProgramRun res;
    const std::string cmd = std::string(ORV_BIN_DIR) + "/" + name;
    FILE* pipe = popen( cmd.c_str(), "r" );
    if ( !pipe )
	return res;
    char buf[4096];
    size_t nread;
    // Reading goes on to the end of the output before pclose: closing earlier could stop a program
    // that is still writing and cut its text short.
    while ( (nread = fread(buf,1,sizeof(buf),pipe)) > 0 )
	res.out.append( buf, nread );
    const int st = pclose( pipe );
    // pclose returns a wait status, not the exit status, so exit status 1 would not arrive as 1
    // without this decoding.
    res.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return res;
}

// The returned function holds a reference to the string, which must outlive it. Texts are joined
// in the order of the calls with nothing put between them.
auto collect( std::string& all )
{
    return [&all]( const BufferString& txt ) { all += txt.buf(); };
}

PadCheck::DArray arr( std::vector<double> v )
{ return PadCheck::toArray( v ); }

// Test names from a case's description.
template <class Info>
std::string caseName( const Info& info )
{
    std::string nm;
    // GoogleTest takes only letters, digits and underscores in a test name: "NaN received" becomes
    // NaN_received. Descriptions that differ only in punctuation would collide, and names must be
    // unique within a suite. The cast is needed because isalnum is undefined for negative char
    // values.
    for ( const char* c=info.param.what; *c; c++ )
	nm += std::isalnum( (unsigned char)*c ) ? *c : '_';
    return nm;
}

} // namespace


// ---- padcheck ---------------------------------------------------------------

TEST( PadCheckProgram, PassesWithEveryResultLine )
{
    const ProgramRun run = runProgram( "padcheck" );
    EXPECT_EQ( run.status, 0 );
    // The whole output is compared, so an extra line or another order of the checks fails as well.
    EXPECT_EQ( run.out,
	"test_mirrorpad_odd: OK\n"
	"test_mirrorpad_even: OK\n"
	"test_symmetricpad_odd: OK\n"
	"test_symmetricpad_even: OK\n"
	"test_fftshift_odd: OK\n"
	"test_fftshift_even: OK\n"
	"test_costaper: OK\n" );
}


struct PadCompareCase
{
    const char*		what;
    std::vector<double>	expected;
    std::vector<double>	received;
    double		tol;
    bool		pass;
    const char*		report;		// after the two header lines
};

// GoogleTest finds this by its name and argument types and shows the description in its messages
// instead of the bytes of the struct.
void PrintTo( const PadCompareCase& pc, std::ostream* os ) { *os << pc.what; }

class PadCompare : public ::testing::TestWithParam<PadCompareCase> {};

TEST_P( PadCompare, ReportsEveryReceivedElement )
{
    const PadCompareCase& pc = GetParam();
    BufferString out;
    const bool ok = PadCheck::compareAndReport( "test_x", arr(pc.expected),
					arr(pc.received), pc.tol, out );
    EXPECT_EQ( ok, pc.pass ) << pc.what;
    // A passing case must give the single OK line, so its report is not looked at and stays empty
    // in the table.
    const std::string want = pc.pass ? std::string( "test_x: OK\n" )
	: std::string( "test_x failed:\nExpected - Received\n" ) + pc.report;
    EXPECT_EQ( std::string(out.buf()), want ) << pc.what;
}

// Comparisons with NaN are false, so a check that only asks whether the difference is above the
// tolerance would let NaN pass. The last case of the table guards against that.
const double qnan = std::numeric_limits<double>::quiet_NaN();

// The rows follow the received values. With {1,2} expected and {1,2,3} received the third row has
// a blank on the left; with the two swapped there are only two rows and the differing length alone
// makes the failure. For 0.5 against 0.5+1e-9 both sides print as 0.500000, so a failure need not
// show in the digits.
INSTANTIATE_TEST_SUITE_P( Table, PadCompare, ::testing::Values(
    PadCompareCase{ "equal", {1,2,3}, {1,2,3}, 0, true, "" },
    PadCompareCase{ "one element differs", {1,2,3,4}, {1,2,5,4}, 0, false,
	"1.000000 - 1.000000\n2.000000 - 2.000000\n"
	"3.000000 - 5.000000\n4.000000 - 4.000000\n" },
    PadCompareCase{ "received longer: blank expectation", {1,2}, {1,2,3},
	0, false, "1.000000 - 1.000000\n2.000000 - 2.000000\n  - 3.000000\n" },
    PadCompareCase{ "received shorter", {1,2,3}, {1,2}, 0, false,
	"1.000000 - 1.000000\n2.000000 - 2.000000\n" },
    PadCompareCase{ "within tolerance", {0.5}, {0.5+1e-13}, 1e-12, true, "" },
    PadCompareCase{ "beyond tolerance", {0.5}, {0.5+1e-9}, 1e-12, false,
	"0.500000 - 0.500000\n" },
    PadCompareCase{ "NaN received", {1,2}, {1,qnan}, 1e-12, false,
	"1.000000 - 1.000000\n2.000000 - nan\n" } ),
    caseName<::testing::TestParamInfo<PadCompareCase>> );


TEST( PadCheckRun, StopsAtFirstFailureWithItsValues )
{
    std::vector<PadCheck::Case> cases = PadCheck::standardCases();
    ASSERT_EQ( cases.size(), 7u );
    cases[1].expected_[10] = 9;	// mirrorpad_even: 5 expected as 9
    std::string all;
    EXPECT_EQ( PadCheck::runChecks(cases,collect(all)), 1 );
    // The text ends with the table of the second case: the five cases after it must leave no line.
    EXPECT_EQ( all,
	"test_mirrorpad_odd: OK\n"
	"test_mirrorpad_even failed:\n"
	"Expected - Received\n"
	"3.000000 - 3.000000\n2.000000 - 2.000000\n1.000000 - 1.000000\n"
	"1.000000 - 1.000000\n2.000000 - 2.000000\n3.000000 - 3.000000\n"
	"4.000000 - 4.000000\n5.000000 - 5.000000\n6.000000 - 6.000000\n"
	"6.000000 - 6.000000\n9.000000 - 5.000000\n4.000000 - 4.000000\n" );
}


// The linear ramp once given as the taper's expectation is not the raised
// cosine: an element-wise check must refuse it although 0, 0.5 and the ones
// agree.
TEST( PadCheckRun, LinearRampIsNotTheTaper )
{
    std::vector<PadCheck::Case> cases = PadCheck::standardCases();
    // This is a reference into the vector, so the new expectation reaches runChecks. Adding cases
    // while it is in use could leave it dangling.
    PadCheck::Case& taper = cases.back();
    ASSERT_STREQ( taper.name_, "test_costaper" );
    taper.expected_ = { 0, 0.25, 0.5, 0.75, 1, 1, 1, 1, 0.75, 0.5, 0.25, 0 };
    std::string all;
    EXPECT_EQ( PadCheck::runChecks(cases,collect(all)), 1 );
    // At a quarter of the ramp the raised cosine is 0.5*(1-cos(pi/4)) = 0.146447, where the line
    // gives 0.25. Only the start of the table is searched for, as the OK lines of the earlier
    // cases come before it.
    EXPECT_NE( all.find("test_costaper failed:\nExpected - Received\n"
			"0.000000 - 0.000000\n0.250000 - 0.146447\n"),
	       std::string::npos ) << all;
}


// The program's expectations are numpy's pad modes, fftshift and the
// raised-cosine window.
TEST( PadCheckRun, ExpectationsMatchNumpy )
{
    const oracle::Results odd = oracle::run( "pad_oracle.py", "pad 7" );
    const oracle::Results even = oracle::run( "pad_oracle.py", "pad 6" );
    const oracle::Results tap = oracle::run( "pad_oracle.py", "taper 5 12" );
    // Checked before the look-ups by key below, which need filled results.
    ASSERT_FALSE( odd.empty() || even.empty() || tap.empty() )
	<< "numpy reference did not run with " << ORV_PYTHON;

    // The references are matched to the standard cases by position, not by name. A case added or
    // moved there needs its reference at the same place here.
    const std::vector<std::vector<double>> refs = {
	odd.at("mirror"), even.at("mirror"), odd.at("symmetric"),
	even.at("symmetric"), odd.at("shift"), even.at("shift"),
	tap.at("taper") };
    const std::vector<PadCheck::Case> cases = PadCheck::standardCases();
    ASSERT_EQ( cases.size(), refs.size() );
    for ( size_t c=0; c<cases.size(); c++ )
    {
	// Equal lengths are asserted first, as the loop indexes both arrays up to the reference's
	// length.
	ASSERT_EQ( cases[c].expected_.size(), refs[c].size() ) << cases[c].name_;
	for ( size_t i=0; i<refs[c].size(); i++ )
	    EXPECT_NEAR( cases[c].expected_[i], refs[c][i], 1e-12 )
		<< cases[c].name_ << " [" << i << "]";
    }
}


// ---- efdcheck ---------------------------------------------------------------

TEST( EFDCheckProgram, PassesWithEveryResultLine )
{
    const ProgramRun run = runProgram( "efdcheck" );
    EXPECT_EQ( run.status, 0 );
    // Step 3: bins 3, 7 and 40 of 2002, in Eigen's column format.
    EXPECT_EQ( run.out,
	"test_computeFreqSegments: OK\n"
	"test_isValidMode: OK\n"
	"0.00941536\n"
	" 0.0219692\n"
	"  0.125538\n" );
}


TEST( EFDCheckCompare, IntegersEveryElement )
{
    BufferString out;
    EXPECT_TRUE( EFDCheck::compareInts("t",{0,3,8},
			(Eigen::ArrayXi(3) << 0,3,8).finished(),out) );
    // A comparison that passes writes nothing; the OK line is not its work.
    EXPECT_TRUE( out.isEmpty() );

    EXPECT_FALSE( EFDCheck::compareInts("t",{0,3,8,12},
			(Eigen::ArrayXi(4) << 0,3,9,12).finished(),out) );
    EXPECT_EQ( std::string(out.buf()),
	       "t\nExpected - Received\n0 - 0\n3 - 3\n8 - 9\n12 - 12\n" );

    // Emptied so that the text compared next can only come from the call below.
    out.setEmpty();
    EXPECT_FALSE( EFDCheck::compareInts("t",{0,3,8},
			(Eigen::ArrayXi(2) << 0,3).finished(),out) );
    // A missing received value still gets its row, with a blank on the right, unlike in the pad
    // comparison.
    EXPECT_EQ( std::string(out.buf()),
	       "t\nExpected - Received\n0 - 0\n3 - 3\n8 -  \n" );
}


TEST( EFDCheckCompare, FrequenciesWithinTolerance )
{
    const std::vector<float> exp = { 0.285599351f, 1.42799675f, 2.28479481f };
    Eigen::ArrayXf rec( 3 );
    // The decomposition's own rounding of the same frequencies.
    rec << 0.285599321f, 1.42799664f, 2.28479457f;
    BufferString out;
    // The largest difference is about 2.4e-7, in the third frequency, and so below 1e-6.
    EXPECT_TRUE( EFDCheck::compareFloats("f",exp,rec,1e-6f,out) );

    rec[1] += 0.142799f;	// one bin off
    EXPECT_FALSE( EFDCheck::compareFloats("f",exp,rec,1e-6f,out) );
    // The row below the header holds the two element counts, 3 - 3; the frequencies start after
    // it. The second one is now 1.427997 + 0.142799 = 1.570796.
    EXPECT_EQ( std::string(out.buf()),
	       "f\nExpected - Received\n3 - 3\n0.285599 - 0.285599\n"
	       "1.427997 - 1.570796\n2.284795 - 2.284795\n" );

    out.setEmpty();
    Eigen::ArrayXf longer( 4 );
    // The first three values equal the expected ones, so only the extra NaN can cause the failure.
    longer << exp[0], exp[1], exp[2], std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE( EFDCheck::compareFloats("f",exp,longer,1e-6f,out) );
    EXPECT_NE( std::string(out.buf()).find("3 - 4\n"), std::string::npos );
    EXPECT_NE( std::string(out.buf()).find("  - nan\n"), std::string::npos );
}


struct SegFault
{
    const char*	what;
    int		which;		// 0 bounds, 1 rank index, 2 frequencies
    int		idx;
    const char*	report;
};

void PrintTo( const SegFault& sf, std::ostream* os ) { *os << sf.what; }

class EFDCheckRun : public ::testing::TestWithParam<SegFault> {};

// One wrong expected element: only that array is reported, the later steps
// do not run and the exit status is 1.
TEST_P( EFDCheckRun, OneWrongElementFailsTheStep )
{
    const SegFault& sf = GetParam();
    EFDCheck::Segmentation seg = EFDCheck::standardSegmentation();
    // Only the expectation is changed, never the computed side. The 1e-5 has to exceed the
    // tolerance of the run and still show in six decimals: 0.285599 becomes 0.285609.
    if ( sf.which == 0 )
	seg.bounds_[sf.idx] += 1;
    else if ( sf.which == 1 )
	seg.rankidx_[sf.idx] += 1;
    else
	seg.freqs_[sf.idx] += 1e-5f;

    EFDCheck::Access efd( 10, EFD::ZeroPad, true, 0 );
    std::string all;
    EXPECT_EQ( EFDCheck::runChecks(efd,seg,collect(all)), 1 ) << sf.what;
    EXPECT_EQ( all, sf.report ) << sf.what;
}

// Changed values stand on the left: bound 8 is expected as 9, rank 2 as 3. Only the frequency
// table starts with a row of counts.
INSTANTIATE_TEST_SUITE_P( Table, EFDCheckRun, ::testing::Values(
    SegFault{ "bound", 0, 2,
	"test_computeFreqSegments failed: Segment Bounds\n"
	"Expected - Received\n0 - 0\n3 - 3\n9 - 8\n12 - 12\n22 - 22\n" },
    SegFault{ "rank", 1, 3,
	"test_computeFreqSegments failed: Rank Index\n"
	"Expected - Received\n5 - 5\n16 - 16\n10 - 10\n3 - 2\n" },
    SegFault{ "frequency", 2, 0,
	"test_computeFreqSegments failed: Central Frequencies\n"
	"Expected - Received\n4 - 4\n0.285609 - 0.285599\n"
	"0.713998 - 0.713998\n1.427997 - 1.427997\n2.284795 - 2.284795\n" } ),
    caseName<::testing::TestParamInfo<SegFault>> );


TEST( EFDCheckRun, ModeNumbersOnTheFourModes )
{
    EFDCheck::Access efd( 10, EFD::ZeroPad, true, 0 );
    BufferString out;
    // The mode check below uses the same efd, so a failure here ends the test.
    ASSERT_TRUE( EFDCheck::test_computeFreqSegments(efd,
			EFDCheck::standardSegmentation(),out) );
    out.setEmpty();
    EXPECT_TRUE( EFDCheck::test_isValidMode(efd,out) );
    EXPECT_EQ( std::string(out.buf()), "test_isValidMode: OK\n" );

    // With only three modes left, mode 3 is no longer valid.
    efd.setMaxModes( 3 );
    out.setEmpty();
    EXPECT_FALSE( EFDCheck::test_isValidMode(efd,out) );
    // The failure text says test_validMode, the passing one test_isValidMode; both are compared
    // letter for letter.
    EXPECT_EQ( std::string(out.buf()),
	       "test_validMode failed: mode number of 3 should be valid\n" );
}
