/*
 * Checks the tie list and the correction list, in memory and through their text files. Ties are
 * found by line and trace number in either order, and the values of an exchanged tie are turned to
 * the stored orientation; corrections are found by name, with a special rule for "3D". The two
 * meet in the residuals, where a stored mistie is combined with the entries of both its lines. The
 * file tests each work in a temporary directory of their own.
 */
#include "mistiedata.h"
#include "mistiecorrectiondata.h"

#include "errmsg.h"
#include "file.h"
#include "filepath.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace
{

class MistieFiles : public ::testing::Test
{
protected:
    void SetUp() override
    { dir_ = File::makeTempDir( "mistietest" ); ASSERT_FALSE(dir_.isEmpty()); }
    void TearDown() override	{ File::removeDir( dir_.buf() ); }
    BufferString path( const char* nm ) const
    { return FilePath( dir_.buf(), nm ).fullPath(); }
    // Binary mode keeps the line ends of the cases as given, carriage returns included. The
    // temporary stream closes with the statement, so the text is complete when the test reads it.
    void writeText( const char* nm, const char* txt ) const
    { std::ofstream( path(nm).buf(), std::ios::binary ) << txt; }

    BufferString dir_;
};

} // namespace


TEST( MistieData, DuplicateInExchangedOrderKeptWithoutReplace )
{
    MistieData md;
    EXPECT_TRUE( md.add("L1",10,"L2",20,Coord(1,2),4.f,30.f,2.f,0.8f,false) );
    // The key of a tie is its two line and trace pairs in either order; the position is not part
    // of it, so another Coord does not make a new tie. A refused add leaves the stored values as
    // they were.
    EXPECT_FALSE( md.add("L2",20,"L1",10,Coord(5,6)) );
    EXPECT_FALSE( md.add("L1",10,"L2",20,Coord(5,6)) );
    ASSERT_EQ( md.size(), 1 );
    EXPECT_EQ( md.getZMistie(0), 4.f );
    EXPECT_EQ( md.getQuality(0), 0.8f );
    // Another trace number is another tie
    EXPECT_TRUE( md.add("L1",11,"L2",20,Coord(5,6)) );
    EXPECT_EQ( md.size(), 2 );
}


TEST( MistieData, ReplaceInExchangedOrderTurnsValuesToStoredOrientation )
{
    MistieData md;
    md.add( "L1", 10, "L2", 20, Coord(1,2), 4.f, 30.f, 2.f, 0.8f, false );
    // The stored tie keeps its order L1 - L2 and its position; only the values are replaced.
    // Measured from L2 to L1 they are turned: Z 5 becomes -5, phase 10 becomes -10 and the ratio 4
    // becomes 1/4, while the quality has no direction and stays 0.5.
    EXPECT_TRUE( md.add("L2",20,"L1",10,Coord(9,9),5.f,10.f,4.f,0.5f,true) );
    ASSERT_EQ( md.size(), 1 );
    EXPECT_EQ( md.lineA(0), "L1" );
    EXPECT_EQ( md.getPos(0), Coord(1,2) );
    EXPECT_EQ( md.getZMistie(0), -5.f );
    EXPECT_EQ( md.getPhaseMistie(0), -10.f );
    EXPECT_EQ( md.getAmpMistie(0), 0.25f );
    EXPECT_EQ( md.getQuality(0), 0.5f );

    // Same orientation: stored as given
    EXPECT_TRUE( md.add("L1",10,"L2",20,Coord(),5.f,10.f,4.f,0.5f,true) );
    EXPECT_EQ( md.getZMistie(0), 5.f );
    EXPECT_EQ( md.getAmpMistie(0), 4.f );

    // A ratio that cannot be inverted measured nothing
    EXPECT_TRUE( md.add("L2",20,"L1",10,Coord(),1.f,1.f,0.f,0.9f,true) );
    EXPECT_EQ( md.getAmpMistie(0), 1.f );
    EXPECT_EQ( md.getQuality(0), 0.f );
}


TEST( MistieData, DuplicateTestFollowsRenamedTies )
{
    MistieData md;
    md.add( "L1", 1, "L2", 2, Coord() );
    md.add( "L3", 1, "L4", 2, Coord() );
    // The rename must free the old key L3 1 - L4 2 and take the new one, in both orders. A lookup
    // still holding the old names would refuse the next add and let the one after it through as a
    // double.
    ASSERT_TRUE( md.set(1,"L5",1,"L6",2,Coord(),0,0,1,1) );
    EXPECT_TRUE( md.add("L3",1,"L4",2,Coord()) );
    EXPECT_FALSE( md.add("L6",2,"L5",1,Coord()) );
    EXPECT_EQ( md.size(), 3 );
}


TEST( MistieData, GettersAndSettersRefuseBadIndex )
{
    MistieData md;
    md.add( "A", 1, "B", 2, Coord(3,4) );
    BufferString la, lb;
    float z, ph, amp;
    EXPECT_FALSE( md.get(1,la,lb,z,ph,amp) );
    EXPECT_FALSE( md.get(-1,la,lb,z,ph,amp) );
    EXPECT_FALSE( md.set(1,1,1,1,1) );
    EXPECT_FALSE( md.setPhaseMistie(5,1) );
    EXPECT_TRUE( md.get(0,la,lb,z,ph,amp) );
    EXPECT_EQ( la, "A" ); EXPECT_EQ( lb, "B" );
    EXPECT_EQ( amp, 1.f );

    MistieData copy( md );
    copy = copy;
    EXPECT_EQ( copy.size(), 1 );
    // Appending a list to itself has to stop at the size it had at the start, or it would go on
    // growing; one tie becomes two.
    copy.add( copy );	// without the duplicate test
    EXPECT_EQ( copy.size(), 2 );
}


TEST( MistieData, AllLinesInTieOrder )
{
    MistieData md;
    md.add( "L2", 1, "L1", 1, Coord() );
    md.add( "L1", 5, "L3", 1, Coord() );
    md.add( "L3", 7, "L2", 3, Coord() );
    BufferStringSet names;
    md.getAllLines( names );
    // Names come in order of first use, line A before line B within a tie: the first tie gives L2
    // and L1, the second adds L3, the third nothing new.
    EXPECT_EQ( names, BufferStringSet({"L2","L1","L3"}) );
}


TEST( MistieData, ResidualsUnderCorrections )
{
    MistieData md;
    md.add( "A", 1, "B", 1, Coord(), 10.f, 40.f, 2.f, 1.f, false );
    MistieCorrectionData cor;
    cor.set( "A", 3.f, 15.f, 4.f );

    // Only line A has an entry: the stored values
    float z, ph, amp;
    // A residual needs the corrections of both lines; with one of them absent the call returns
    // false yet still fills in the stored mistie.
    EXPECT_FALSE( md.getWith(cor,0,z,ph,amp) );
    EXPECT_EQ( z, 10.f ); EXPECT_EQ( ph, 40.f ); EXPECT_EQ( amp, 2.f );
    EXPECT_EQ( md.getZMistieWith(cor,0), 10.f );

    cor.set( "B", -2.f, 5.f, 0.5f );
    EXPECT_TRUE( md.getWith(cor,0,z,ph,amp) );
    // The correction of A is taken off and that of B added: 10 - 3 + (-2) = 5 for Z and 40 - 15 +
    // 5 = 30 for the phase. The ratio is divided by A and multiplied by B: 2 / 4 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ( z, 10.f - 3.f - 2.f );
    EXPECT_FLOAT_EQ( ph, 40.f - 15.f + 5.f );
    EXPECT_FLOAT_EQ( amp, 2.f / 4.f * 0.5f );
    EXPECT_FLOAT_EQ( md.getPhaseMistieWith(cor,0), 30.f );
    EXPECT_FLOAT_EQ( md.getAmpMistieWith(cor,0), 0.25f );
}


TEST_F( MistieFiles, RoundTripKeepsBlanksAndCentimetres )
{
    MistieData md;
    md.add( "Line 01 north", 10, "L 2", 20, Coord(512345.67,6712345.67),
	    -4.5f, 12.25f, 1.1f, 0.87f, false );
    md.add( "3D_Cube A", 100, "L 2", 300, Coord(0,0), 2.f, -3.5f, 0.95f,
	    0.64f, false );
    // Hard values for the text form: a negative trace number, a third, a very small and a
    // nine-digit number. The floats have to come back equal, which six significant digits would
    // not give.
    md.add( "X", -5, "Y", 7, Coord(0.1,-6712345.01), 1.f/3.f, 1e-7f,
	    123456.789f, 0.f, false );
    const BufferString fnm = path( "ties.mistie" );
    ASSERT_TRUE( md.write(fnm) ) << md.errMsg();

    MistieData back;
    back.add( "old", 1, "tie", 2, Coord() );
    ASSERT_TRUE( back.read(fnm,false,false) ) << back.errMsg();
    ASSERT_EQ( back.size(), md.size() );
    for ( int idx=0; idx<md.size(); idx++ )
    {
	BufferString la, lb, la2, lb2;
	int ta, tb, ta2, tb2;
	Coord p, p2;
	float v[4], v2[4];
	md.get( idx, la, ta, lb, tb, p, v[0], v[1], v[2], v[3] );
	back.get( idx, la2, ta2, lb2, tb2, p2, v2[0], v2[1], v2[2], v2[3] );
	EXPECT_EQ( la, la2 ); EXPECT_EQ( lb, lb2 );
	EXPECT_EQ( ta, ta2 ); EXPECT_EQ( tb, tb2 );
	EXPECT_EQ( p.x, p2.x ); EXPECT_EQ( p.y, p2.y );	// exact in double
	for ( int iv=0; iv<4; iv++ )
	    EXPECT_EQ( v[iv], v2[iv] );
    }

    // The header and the row form, as other tools read them
    BufferString content;
    ASSERT_TRUE( File::getContent(fnm,content) );
    EXPECT_TRUE( content.startsWith("\"LineA\"\t\"TrcA\"\t\"LineB\"\t\"TrcB\"\t"
	"\"X\"\t\"Y\"\t\"Zdiff\"\t\"PhaseDiff\"\t\"AmpDiff\"\t\"Quality\"\n") );
    // Numbers are written short while still reading back the same: 1.1f stands as 1.1, not as
    // 1.10000002.
    EXPECT_TRUE( content.contains("Line 01 north\t10\tL 2\t20\t512345.67\t"
				  "6712345.67\t-4.5\t12.25\t1.1\t0.87\n") );
}


TEST_F( MistieFiles, NameWithTabRefusedOnWrite )
{
    OD::LogRecorder rec;
    MistieData md;
    // Tab separates the fields of a row, so a name holding one would split in two when read. The
    // write is refused and leaves no file.
    md.add( "bad\tname", 1, "L2", 1, Coord() );
    const BufferString fnm = path( "tab.mistie" );
    EXPECT_FALSE( md.write(fnm) );
    EXPECT_FALSE( File::exists(fnm) );
    EXPECT_TRUE( rec.hasError("line name holds a tab or line break: bad") );
}


// A tie holding NaN or infinity is written as one that measured nothing;
// the other ties keep their values and the file reads back.
TEST_F( MistieFiles, NonFiniteTieWrittenAsNotMeasured )
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    MistieData md;
    md.add( "L1", 1, "L2", 2, Coord(10.,20.), 4.5f, 10.f, 1.2f, 0.9f, false );
    md.add( "L1", 3, "L3", 4, Coord(11.,21.), nan, 10.f, 1.2f, 0.9f, false );
    md.add( "L2", 5, "L3", 6, Coord(nan,inf), 1.f, -inf, 1.f, 0.8f, false );
    md.add( "L2", 7, "L4", 8, Coord(12.,22.), 1.f, 2.f, inf, 0.7f, false );
    OD::LogRecorder rec;
    const BufferString fnm = path( "nonfinite.mistie" );
    ASSERT_TRUE( md.write(fnm) );
    EXPECT_TRUE( rec.hasError("written as not measured: L1 3 - L3 4") );

    std::ifstream strm( fnm.buf() );
    const std::string txt( (std::istreambuf_iterator<char>(strm)),
			   std::istreambuf_iterator<char>() );
    for ( const char* bad : { "nan", "inf", "NaN", "Inf", "NAN", "INF" } )
	EXPECT_EQ( txt.find(bad), std::string::npos ) << bad << "\n" << txt;

    MistieData back;
    ASSERT_TRUE( back.read(fnm,false,false) );
    ASSERT_EQ( back.size(), 4 );
    EXPECT_EQ( back.getZMistie(0), 4.5f );
    EXPECT_EQ( back.getQuality(0), 0.9f );
    // The whole measurement is dropped, not just the bad number: tie 1 had a finite phase of 10
    // and ratio of 1.2, and comes back as 0, 0, 1 with quality 0.
    for ( int idx=1; idx<4; idx++ )
    {
	SCOPED_TRACE( idx );
	EXPECT_EQ( back.getZMistie(idx), 0.f );
	EXPECT_EQ( back.getPhaseMistie(idx), 0.f );
	EXPECT_EQ( back.getAmpMistie(idx), 1.f );
	EXPECT_EQ( back.getQuality(idx), 0.f );
    }
    EXPECT_EQ( back.getPos(2).x, 0. );
    EXPECT_EQ( back.getPos(2).y, 0. );
    EXPECT_EQ( back.getPos(3).x, 12. );
}


TEST_F( MistieFiles, DamagedRowKeepsEarlierRows )
{
    writeText( "bad.mistie", "header\n"
	"L1\t1\tL2\t2\t100.5\t200.25\t1\t2\t3\t0.5\n"
	"L1\t3\tL2\t4\t100\tnot-a-number\t1\t2\t3\t0.5\n"
	"L1\t5\tL2\t6\t100\t200\t1\t2\t3\t0.5\n" );
    OD::LogRecorder rec;
    MistieData md;
    EXPECT_FALSE( md.read(path("bad.mistie"),false,false) );
    // Rows count from the header as 1, so the bad coordinate is in row 3. Reading stops there: row
    // 2 stays in the list and the good row 4 is not taken.
    ASSERT_EQ( md.size(), 1 );
    EXPECT_EQ( md.getPos(0).y, 200.25 );
    EXPECT_TRUE( md.errMsg().contains("damaged row 3") ) << md.errMsg();
    EXPECT_TRUE( rec.hasError("MistieData::read - damaged row 3") );
}


struct ReadCase
{
    const char*	name_;
    const char*	text_;
    bool	ok_;
    int		nrties_;
};

class MistieReadCases : public MistieFiles,
			public ::testing::WithParamInterface<ReadCase> {};

TEST_P( MistieReadCases, Read )
{
    const ReadCase& rc = GetParam();
    writeText( "case.mistie", rc.text_ );
    OD::LogRecorder rec;
    MistieData md;
    EXPECT_EQ( md.read(path("case.mistie"),false,false), rc.ok_ );
    EXPECT_EQ( md.size(), rc.nrties_ );
}

// The first line is skipped as the header whatever it says, which is why "h" will do. Rows with an
// empty name and double rows are passed over without failing, while a wrong number of fields or a
// non-finite value fails the read.
INSTANTIATE_TEST_SUITE_P( Files, MistieReadCases, ::testing::Values(
    ReadCase{ "trailing_empty_line", "h\nA\t1\tB\t2\t0\t0\t1\t0\t1\t1\n\n",
	      true, 1 },
    ReadCase{ "crlf_line_ends", "h\r\nA\t1\tB\t2\t0\t0\t1\t0\t1\t1\r\n",
	      true, 1 },
    ReadCase{ "blank_separated_hand_made", "h\nA 1 B 2 0 0 1 0 1 1\n"
	      "C  3 D 4 1.5 2.5 1 0 1 1\n", true, 2 },
    ReadCase{ "empty_lineA_skipped", "h\n\t1\tB\t2\t0\t0\t1\t0\t1\t1\n"
	      "A\t1\tB\t2\t0\t0\t1\t0\t1\t1\n", true, 1 },
    ReadCase{ "duplicate_row_kept_once", "h\nA\t1\tB\t2\t0\t0\t1\t0\t1\t1\n"
	      "B\t2\tA\t1\t0\t0\t1\t0\t1\t1\n", true, 1 },
    ReadCase{ "too_few_fields", "h\nA\t1\tB\t2\t0\t0\t1\n", false, 0 },
    ReadCase{ "too_many_fields", "h\nA\t1\tB\t2\t0\t0\t1\t0\t1\t1\t9\n",
	      false, 0 },
    ReadCase{ "non_finite_value", "h\nA\t1\tB\t2\t0\t0\tnan\t0\t1\t1\n",
	      false, 0 },
    ReadCase{ "header_only", "\"LineA\"", true, 0 },
    ReadCase{ "empty_file", "", true, 0 } ),
    []( const auto& info ) { return std::string( info.param.name_ ); } );


TEST_F( MistieFiles, MissingFileEmptiesOrKeeps )
{
    MistieData md;
    md.add( "A", 1, "B", 2, Coord() );
    OD::LogRecorder rec;
    // The second argument decides what a failed read leaves: true keeps the ties already there,
    // false empties the list all the same.
    EXPECT_FALSE( md.read(path("none.mistie"),true,false) );
    EXPECT_EQ( md.size(), 1 );
    EXPECT_FALSE( md.read(path("none.mistie"),false,false) );
    EXPECT_EQ( md.size(), 0 );
}


TEST_F( MistieFiles, MergeWithReplace )
{
    // The first row is the stored tie in exchanged order, so it replaces the values turned around:
    // 6 becomes -6 and 4 becomes 0.25. The second row is new and is appended.
    writeText( "m.mistie", "h\nB\t2\tA\t1\t0\t0\t6\t20\t4\t0.5\n"
			   "C\t1\tA\t9\t0\t0\t1\t0\t1\t1\n" );
    MistieData md;
    md.add( "A", 1, "B", 2, Coord(), 1.f, 1.f, 1.f, 1.f, false );
    ASSERT_TRUE( md.read(path("m.mistie"),true,true) );
    ASSERT_EQ( md.size(), 2 );
    EXPECT_EQ( md.getZMistie(0), -6.f );
    EXPECT_EQ( md.getAmpMistie(0), 0.25f );
}


// MistieCorrectionData

TEST( MistieCorrectionData, ThreeDRuleAndExactNames )
{
    MistieCorrectionData cor;
    cor.set( "3D-TIE-01", 1.f, 0.f, 1.f );
    cor.set( "3D_Cube A", 2.f, 0.f, 1.f );
    cor.set( "3D_Other", 3.f, 0.f, 1.f );
    // "3D" finds the first name beginning with "3D_". "3D-TIE-01" stands before it but does not
    // qualify, so the answer is 1 and not 0. Full names are matched exactly, upper and lower case
    // included.
    EXPECT_EQ( cor.getIndex("3D"), 1 );
    EXPECT_EQ( cor.getIndex("3D_Other"), 2 );
    EXPECT_EQ( cor.getIndex("3d_other"), -1 );
    EXPECT_EQ( cor.getIndex("3D-TIE-01"), 0 );
    float z, ph, amp;
    EXPECT_TRUE( cor.get("3D",z,ph,amp) );
    EXPECT_EQ( z, 2.f );
    EXPECT_FALSE( cor.get("nope",z,ph,amp) );
    EXPECT_EQ( z, 0.f ); EXPECT_EQ( ph, 0.f ); EXPECT_EQ( amp, 1.f );

    MistieCorrectionData only2d;
    only2d.set( "3D-TIE-01", 1.f, 0.f, 1.f );
    EXPECT_EQ( only2d.getIndex("3D"), -1 );
}


TEST( MistieCorrectionData, SettersAppendNeutralEntries )
{
    MistieCorrectionData cor;
    // Setting one value under an unknown name appends an entry whose other values are neutral: no
    // shift, no rotation, scalar 1. A known name is found again, so L7 stays one entry when its
    // scalar is set next.
    cor.setPhaseCor( "L7", 30.f );
    ASSERT_EQ( cor.size(), 1 );
    EXPECT_EQ( cor.getDataName(0), "L7" );
    EXPECT_EQ( cor.getZCor(0), 0.f );
    EXPECT_EQ( cor.getPhaseCor(0), 30.f );
    EXPECT_EQ( cor.getAmpCor(0), 1.f );
    cor.setAmpCor( "L7", 2.f );
    cor.setZCor( "L8", 5.f );
    EXPECT_EQ( cor.size(), 2 );
    EXPECT_EQ( cor.getAmpCor(0), 2.f );
    EXPECT_EQ( cor.getAmpCor(1), 1.f );

    cor.setZCor( 7, 9.f );	// out of range: nothing
    EXPECT_EQ( cor.size(), 2 );
    EXPECT_EQ( cor.getZCor(7), 0.f );
    EXPECT_EQ( cor.getAmpCor(-1), 1.f );
    EXPECT_EQ( cor.getDataName(3), "" );
}


TEST_F( MistieFiles, CorrectionRoundTripKeepsOrderAndValues )
{
    MistieCorrectionData cor;
    // The name itself holds a colon and a blank, the same marks that end a name in the file, so
    // the reader must not split the row at the first one.
    cor.set( "Line 2: north", 1.f/3.f, -170.5f, 0.8f );
    cor.set( "3D_Cube A", -12.125f, 0.f, 1.25f );
    cor.set( "L1", 1e-6f, 359.99f, 1e6f );
    const BufferString fnm = path( "c.miscor" );
    ASSERT_TRUE( cor.write(fnm) ) << cor.errMsg();

    MistieCorrectionData back;
    back.set( "old", 1.f, 1.f, 1.f );
    ASSERT_TRUE( back.read(fnm) ) << back.errMsg();
    ASSERT_EQ( back.size(), cor.size() );
    for ( int idx=0; idx<cor.size(); idx++ )
    {
	EXPECT_EQ( back.getDataName(idx), cor.getDataName(idx) );
	EXPECT_EQ( back.getZCor(idx), cor.getZCor(idx) );
	EXPECT_EQ( back.getPhaseCor(idx), cor.getPhaseCor(idx) );
	EXPECT_EQ( back.getAmpCor(idx), cor.getAmpCor(idx) );
    }
}


TEST_F( MistieFiles, CorrectionFileFailures )
{
    MistieCorrectionData cor;
    cor.set( "keep", 1.f, 2.f, 3.f );
    EXPECT_FALSE( cor.read(path("none.miscor")) );
    // A failed read leaves the entries alone, unlike the tie list read without merging.
    EXPECT_EQ( cor.size(), 1 );

    // A file with one bad entry is refused whole, naming the file and the
    // entry; the entries read before stay.
    const struct { const char* name_; const char* text_; const char* why_; }
    cases[] = {
	{ "count", "L1: 1\t2\t3\nL2: 4\n#end\n",
	  "entry 'L2' is not three finite numbers" },
	{ "words", "L1: 1\t2\t3\nL3: x\ty\tz\n#end\n",
	  "entry 'L3' is not three finite numbers" },
	{ "zamp", "L1: 1\t2\t0\n#end\n",
	  "entry 'L1': the amplitude scalar 0 is not above 0" },
	{ "negamp", "L1: 1\t2\t-1\n#end\n",
	  "entry 'L1': the amplitude scalar -1 is not above 0" },
	{ "nanamp", "L1: 1\t2\tnan\n#end\n",
	  "entry 'L1' is not three finite numbers" },
	{ "infamp", "L1: 1\t2\tinf\n#end\n",
	  "entry 'L1' is not three finite numbers" },
	{ "nanphase", "L1: 1\tnan\t1\n#end\n",
	  "entry 'L1' is not three finite numbers" },
	{ "infz", "L1: -inf\t0\t1\n#end\n",
	  "entry 'L1' is not three finite numbers" },
	{ "twice", "L1: 1\t2\t3\nL2: 0\t0\t1\nL1: 1\t2\t4\n#end\n",
	  "entry 'L1' is given twice with different values" },
    };
    // The same object is used for all cases, so "keep" has to survive each of them. Several files
    // start with a good L1 row, which must not slip in before the bad one is found.
    for ( const auto& b : cases )
    {
	SCOPED_TRACE( b.name_ );
	const BufferString fnm = path( BufferString(b.name_,".miscor") );
	writeText( BufferString(b.name_,".miscor"), b.text_ );
	EXPECT_FALSE( cor.read(fnm) );
	EXPECT_EQ( cor.size(), 1 );
	EXPECT_EQ( cor.getDataName(0), "keep" );
	const std::string msg = cor.errMsg().buf();
	EXPECT_NE( msg.find(BufferString("'",fnm,"'").buf()),
		   std::string::npos ) << msg;
	EXPECT_NE( msg.find(b.why_), std::string::npos ) << msg;
    }

    // The same row twice is one entry
    writeText( "same.miscor", "L1: 1\t2\t3\nL1: 1\t2\t3\nL4: 5\t6\t7\n"
			      "#end\n" );
    ASSERT_TRUE( cor.read(path("same.miscor")) ) << cor.errMsg().buf();
    ASSERT_EQ( cor.size(), 2 );
    EXPECT_EQ( cor.getDataName(0), "L1" );
    EXPECT_EQ( cor.getDataName(1), "L4" );
    EXPECT_EQ( cor.getAmpCor(1), 7.f );

    // Shifts beyond the trace are told by entry
    EXPECT_TRUE( cor.checkZShifts(5.1f,"f.miscor") );
    // A shift must lie strictly below the limit: 5 passes with 5.1 and fails with 5. L1 with its
    // shift of 1 is within both, so L4 is the entry named.
    EXPECT_FALSE( cor.checkZShifts(5.f,"f.miscor") );
    EXPECT_NE( std::string(cor.errMsg().buf()).find("'f.miscor': entry 'L4':"
	       " the Z shift 5 is beyond the trace"), std::string::npos )
	<< cor.errMsg().buf();

    // Never a non-finite number in a file
    MistieCorrectionData bad;
    bad.set( "L1", std::nanf(""), 0.f, 1.f );
    EXPECT_FALSE( bad.write(path("nan.miscor")) );
    EXPECT_FALSE( File::exists(path("nan.miscor")) );
}
