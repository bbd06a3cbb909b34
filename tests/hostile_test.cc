// Hostile and careless use of the real od_batch: each case is one run that
// must end (bounded wait), with the status and the message expected, and
// leave every file of the data root as it was when it is refused.

#include "demosurvey.h"
#include "batchrun.h"
#include "filetree.h"
#include "smalltmpfs.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "iopar.h"
#include "ptrman.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

const char* sSurv = "Hostile_Survey";
typedef std::vector<std::string> Args;

using testutil::BatchRun;
using testutil::runBatch;

// "%R" stands for the data root.
Args expand( const Args& args, const std::string& root )
{
    // Works on a copy of each argument, so the shared case tables keep their %R and serve any
    // root. With root /tmp/h, "%R/out/same" becomes "/tmp/h/out/same". The search restarts at the
    // front after a replacement, so root must not hold "%R" itself, or the loop would not end.
    Args res;
    for ( std::string a : args )
    {
	for ( size_t p; (p = a.find("%R")) != std::string::npos; )
	    a.replace( p, 2, root );
	res.push_back( a );
    }
    return res;
}

// status_ must match exactly, while msg_ need only be a part of the output. args_ still holds %R
// and has to go through expand before a run.
struct HostileCase
{
    const char*	name_;
    Args	args_;
    int		status_;	// expected
    const char*	msg_;		// the output must hold it
};

// Runs that must be refused, naming the cause, with nothing written.
const std::vector<HostileCase>& refusedCases()
{
    // Status 2 goes with command lines that cannot be taken as they stand: a blank or forgotten
    // name, or an argument too many. The other rows read as commands but ask for something that is
    // refused, with status 1. "%R/out/../out/./same" is the same file as "%R/out/same", so
    // comparing the two as text would miss the clash. The .par and .attrset files named here must
    // have been written by the test before the runs.
    static const std::vector<HostileCase> cases = {
	{ "ExportGpkgAndTifOneFile",
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/out/same",
	   "--tif","%R/out/same","--horizon","Horizon 1","--overwrite"},
	  1, "the GeoPackage and the GeoTIFF are both" },
	{ "ExportGpkgAndTifOneFileSpelledTwice",
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/out/same",
	   "--tif","%R/out/../out/./same","--horizon","Horizon 1"},
	  1, "the GeoPackage and the GeoTIFF are both" },
	{ "ExportGpkgIsAFolder",
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/out",
	   "--overwrite"}, 1, "is a folder" },
	{ "ExportTifIsAFolder",
	  {"export","--dataroot","%R","--survey",sSurv,"--tif","%R/out",
	   "--horizon","Horizon 1","--overwrite"}, 1, "is a folder" },
	{ "ExportAppendToNoFile",
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg",
	   "%R/out/none.gpkg","--append"}, 1,
	  "does not exist; there is nothing to append to" },
	{ "ExportTifAttributeMissing",
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/out/n.gpkg",
	   "--tif","%R/out/n.tif","--horizon","Horizon 1","--attrib","None"},
	  1, "horizon 'Horizon 1' has no attribute 'None'; it has: Amplitude" },
	{ "ExportTifHoldingNothing",
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/out/n.gpkg",
	   "--tif","%R/out/n.tif","--noz","--noattribs"}, 1,
	  "would hold nothing" },
	{ "ExportHorizonMissing",
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/out/n.gpkg",
	   "--horizon","None"}, 1,
	  "no 3D horizon named None; the survey has: 'Horizon 1'" },
	{ "ExportHorizon2DMissing",
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/out/n.gpkg",
	   "--horizon2d","Horizon 1"}, 1,
	  "no 2D horizon 'Horizon 1' in the survey; it has: '2D Horizon 1'" },
	{ "AttribZWithStep",
	  {"attrib","DeltaCalc","-i","Seismic","-o","Out","--z","0,100,8",
	   "--survey","%R",sSurv}, 1, "the Z step is the input's" },
	{ "AttribOutputNameBlank",
	  {"attrib","DeltaCalc","-i","Seismic","-o","  ","--survey","%R",sSurv},
	  2, "the output name (-o) is blank" },
	{ "AttribOutputNameForgotten",
	  {"attrib","DeltaCalc","-i","Seismic","-o","--survey","%R",sSurv},
	  2, "-o needs a name before '--survey'" },
	{ "AttribMistieApplierWithoutCorrections",
	  {"attrib","MistieApplier","-i","Seismic","-o","Out","--survey","%R",
	   sSurv}, 1, "no mistie correction file given (parameter '" },
	{ "AttribZBetweenSamples",
	  {"attrib","DeltaCalc","-i","Seismic","-o","Out","--z","101,102",
	   "--survey","%R",sSurv}, 1, "--z 101,102 holds no sample" },
	{ "AttribValueAtUndefinedMark",
	  {"attrib","MLVFilter","sdevs=1e30","-i","Seismic","-o","Out",
	   "--survey","%R",sSurv}, 1, "'sdevs' = 1e30 is not allowed" },
	{ "AttribStepoutBeyondUndefinedMark",
	  {"attrib","TiltCalc","stepout=1e31,1","-i","Intercept","-i",
	   "Gradient","-o","Out","--survey","%R",sSurv}, 1,
	  "'stepout' = 1e31,1 is not allowed" },
	{ "AttribGateAtUndefinedMark",
	  {"attrib","CascadeCalc","gate=-1e30,1e30","-i","Seismic","-o","Out",
	   "--survey","%R",sSurv}, 1, "below 1e30 in size" },
	{ "AttribGateBeyondTheTraceAndTheParameter",
	  {"attrib","CascadeCalc","gate=-1e9,1e9","-i","Seismic","-o","Out",
	   "--survey","%R",sSurv}, 1, "(the length of the survey's traces)" },
	{ "GridRangeBeyondSurvey",
	  {"grid","%R/outside.par","--output","Out","--survey","%R",sSurv}, 1,
	  "holds nothing of the survey's inlines (100-140)" },
	{ "AttribRequiredValueNotGiven",
	  {"attrib","EFDSpectrumAttrib","step=20","-i","Seismic","-o","Out",
	   "--survey","%R",sSurv}, 1, "'nrmodes' of 'EFDSpectrumAttrib' has no"
	  " value" },
	{ "SetFileInputNotGiven",
	  {"attrib","%R/noinput.attrset","-o","Out","--survey","%R",sSurv}, 1,
	  "Input 'Input data' of 'Lone' is not set" },
	{ "SetFileKeyGivenTwice",
	  {"attrib","%R/conflict.attrset","-o","Out","--survey","%R",sSurv},
	  1, "'1.Definition' in '" },
	{ "SetFileTwoAttributesOfOneName",
	  {"attrib","%R/tworefs.attrset","-a","Grad","-o","Out","--survey","%R",
	   sSurv}, 1, "has 2 attributes named 'Grad'" },
	{ "SetFileWithParameter",
	  {"attrib","%R/plain.attrset","operator=2","-o","Out","--survey","%R",
	   sSurv}, 1, "'operator=2' is for an attribute given by name" },
	{ "SetFileWithInput",
	  {"attrib","%R/plain.attrset","-i","Intercept","-o","Out","--survey",
	   "%R",sSurv}, 1, "'-i Intercept' is for an attribute given by name" },
	{ "GridNothingToGrid",
	  {"grid","%R/noinput.par","--output","Out","--survey","%R",sSurv}, 1,
	  "gives nothing to grid: no 'Input.3DHorizonID'" },
	{ "Grid2DHorizonWithoutLines",
	  {"grid","%R/nolines.par","--output","Out","--survey","%R",sSurv}, 1,
	  "'Input.2DHorizonID' with lines ('Input.2DLineIDNr' above 0)" },
	{ "GridEmptyOutputName",
	  {"grid","%R/outside.par","--output","","--survey","%R",sSurv}, 2,
	  "--output needs a name" },
	{ "DemoExtraArgument",
	  {"demo","%R/demo","extra"}, 2, "demo: unexpected 'extra'" },
	{ "InfoExtraArgument",
	  {"info","%R",sSurv,"extra"}, 2, "Usage: od_batch info" },
	{ "PluginsExtraArgument",
	  {"plugins","extra"}, 2, "the command takes no arguments" },
    };
    return cases;
}


// Each test gets its own data root with a new survey, so damage done by one does not reach the
// next. The IDs taken in SetUp are what writeGridPar puts into its files.
class Hostile : public ::testing::Test
{
protected:
    void SetUp() override
    {
	root_ = File::makeTempDir( "hostile" ).buf();
	ASSERT_FALSE( root_.empty() );
	buildSurvey( root_ );
	// An ASSERT inside buildSurvey returns from that method only, so SetUp has to stop here
	// itself.
	if ( HasFatalFailure() ) return;
	ASSERT_TRUE( File::createDir((root_+"/out").c_str()) );
	// A file inside the folder makes a loss visible: were an export with --overwrite to clear
	// "%R/out", the tree comparison would show keep.txt gone. The temporary stream is closed at
	// the end of the statement.
	std::ofstream( root_ + "/out/keep.txt" ) << "kept";
	BufferString err;
	ASSERT_TRUE( IOM().setSurvey(root_.c_str(),sSurv,err) ) << err;
	PtrMan<IOObj> hor = IOM().getLocal( "Horizon 1",
			EMHorizon3DTranslatorGroup::sGroupName() );
	ASSERT_TRUE( hor );
	horid_ = hor->key();
	PtrMan<IOObj> hor2d = IOM().getLocal( "2D Horizon 1",
			EMHorizon2DTranslatorGroup::sGroupName() );
	ASSERT_TRUE( hor2d );
	hor2did_ = hor2d->key();
    }
    void TearDown() override
    {
	// TearDown also runs after a failed SetUp, when root_ may still be empty.
	if ( !root_.empty() ) File::removeDir( root_.c_str() );
    }
    void buildSurvey( const std::string& root, int size=40 )
    {
	Synth::DemoSetup su;
	// Both ends count, so size 40 gives 41 lines each way: inlines 100-140 and crosslines 300-340,
	// the numbers that the grid files and expected messages rely on.
	su.inlrg_ = StepInterval<int>( 100, 100+size, 1 );
	su.crlrg_ = StepInterval<int>( 300, 300+size, 1 );
	Synth::DemoSurvey demo( su );
	ASSERT_TRUE( demo.build(root.c_str(),sSurv) ) << demo.errMsg();
    }
    // A set of Seismic and a gradient of it named Grad; more: added as is.
    void writeSetFile( const char* fnm,
		       const std::vector<std::pair<const char*,const char*>>&
				more={} )
    {
	// Entry 1 takes entry 0 as its input through "1.Input.0". The extra pairs go in with add and
	// not with set, so a key that is there already ends up in the file twice; the conflict case
	// depends on that.
	IOPar iop( "Attribute Set" );
	iop.set( "Type", "3D" );
	iop.set( "0.Definition", "Storage id=\"Seismic\"" );
	iop.set( "0.UserRef", "Seismic" );
	iop.set( "1.Definition", "DeltaCalc operator=0" );
	iop.set( "1.UserRef", "Grad" );
	iop.set( "1.Input.0", 0 );
	for ( const auto& kv : more )
	    iop.add( kv.first, kv.second );
	ASSERT_TRUE( iop.write((root_+"/"+fnm).c_str(),"Attribute Set") );
    }
    // A gridding by range of Horizon 1 into the given grid inlines.
    void writeGridPar( const char* fnm, int first, int last,
		       const char* inpkey="Input.3DHorizonID" )
    { writeGridPar( root_, fnm, first, last, inpkey ); }
    // inpkey: the key of Horizon 1's ID (empty: none)
    void writeGridPar( const std::string& root, const char* fnm, int first,
		       int last, const char* inpkey="Input.3DHorizonID" )
    {
	IOPar par;
	par.set( "Input.Version", "7.0.0" );
	// An empty inpkey leaves the horizon out, and a key with "2D" in it gets the 2D horizon's ID.
	// The IDs are those of the survey under root_, also when the file goes to another root, so a
	// survey there has to be built the same way.
	if ( *inpkey )
	    par.set( inpkey, BufferString(inpkey).contains("2D") ? hor2did_
								   : horid_ );
	par.set( "Input.InlRange", 100, 140, 1 );
	par.set( "Input.CrlRange", 300, 340, 1 );
	par.set( "Input.ContourPolyNr", 0 );
	par.set( "GridDef.Version", "7.0.0" );
	par.set( "GridDef.ScopeType", 0 );
	par.set( "GridDef.Type", "Range" );
	par.set( "GridDef.InlRange", first, last, 1 );
	par.set( "GridDef.CrlRange", 300, 340, 1 );
	par.set( "GridDef.Method", "Nearest Neighbour" );
	ASSERT_TRUE( par.write((root+"/"+fnm).c_str(),nullptr) );
    }

    std::string root_;
    MultiID	horid_, hor2did_;
};

} // namespace


TEST_F( Hostile, RefusedRunsNameTheCauseAndWriteNothing )
{
    // Inlines 5000-6000 have nothing in common with the survey's 100-140. The other two files keep
    // a good area, so that only their input is at fault.
    writeGridPar( "outside.par", 5000, 6000 );
    writeGridPar( "noinput.par", 100, 140, "" );
    writeGridPar( "nolines.par", 100, 140, "Input.2DHorizonID" );
    writeSetFile( "plain.attrset" );
    // Lone has a definition and a name but no "2.Input.0", which is the one thing wrong with it.
    writeSetFile( "noinput.attrset", {{"2.Definition","DeltaCalc operator=1"},
				      {"2.UserRef","Lone"}} );
    writeSetFile( "conflict.attrset",
		  {{"1.Definition","DeltaCalc operator=2"}} );
    // Here the input is given, so the run gets past that check and the second Grad is what it is
    // refused for.
    writeSetFile( "tworefs.attrset", {{"2.Definition","DeltaCalc operator=1"},
				      {"2.UserRef","Grad"},{"2.Input.0","0"}} );
    if ( HasFatalFailure() ) return;
    for ( const auto& cs : refusedCases() )
    {
	SCOPED_TRACE( cs.name_ );
	// The tree is taken anew for each case, so a file left by one run is not held against the
	// next.
	const testutil::FileTree before = testutil::fileTree( root_.c_str() );
	const BatchRun run = runBatch( expand(cs.args_,root_) );
	ASSERT_TRUE( run.ended_ ) << run.out_;
	EXPECT_EQ( run.status_, cs.status_ ) << run.out_;
	EXPECT_NE( run.out_.find(cs.msg_), std::string::npos ) << run.out_;
	EXPECT_EQ( testutil::treeChanges(before,
		   testutil::fileTree(root_.c_str())), "" ) << run.out_;
    }
}


// A survey whose CRS code is not known here: the export is refused naming
// the code, nothing is written, and the code stays in the survey file.
TEST_F( Hostile, UnknownSurveyCRSIsNamed )
{
    const std::string survfnm = root_ + "/" + sSurv + "/.survey";
    BufferString content;
    ASSERT_TRUE( File::getContent(survfnm.c_str(),content) );
    std::string txt( content.buf(), content.size() );
    // The leading newline ties the match to the start of a line, so "CRS: " further on in a line
    // is not taken.
    const size_t p = txt.find( "\nCRS: " );
    ASSERT_NE( p, std::string::npos ) << txt;
    // The part replaced runs from the newline before the key up to, but not including, the one
    // that ends the line. In "\nCRS: X\n" p is 0 and the next newline is at 7, so 7 characters go.
    // On a last line without a newline the length is cut at the end of the text.
    txt.replace( p, txt.find('\n',p+1)-p, "\nCRS: EPSG:999999" );
    std::ofstream( survfnm, std::ios::binary|std::ios::trunc ) << txt;

    const Args runs[] = {
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/out/n.gpkg"},
	{"export","--dataroot","%R","--survey",sSurv,"--tif","%R/out/n.tif",
	 "--horizon","Horizon 1"} };
    for ( const auto& args : runs )
    {
	// Element 6 is the output file in both argument lists; it has to stay there for the trace to
	// tell the runs apart.
	SCOPED_TRACE( args[6] );
	const testutil::FileTree before = testutil::fileTree( root_.c_str() );
	const BatchRun run = runBatch( expand(args,root_) );
	ASSERT_TRUE( run.ended_ ) << run.out_;
	EXPECT_NE( run.status_, 0 ) << run.out_;
	EXPECT_NE( run.out_.find("'EPSG:999999' (a CRS code not known here)"),
		   std::string::npos ) << run.out_;
	EXPECT_EQ( testutil::treeChanges(before,
		   testutil::fileTree(root_.c_str())), "" ) << run.out_;
    }
    // Reading the survey and filling an IOPar from it shows that the unknown code survives a round
    // trip and is not dropped or replaced by a default.
    SurveyInfo si;
    BufferString err;
    ASSERT_TRUE( si.read((root_+"/"+sSurv).c_str(),err) ) << err;
    IOPar iop;
    si.fillPar( iop );
    EXPECT_STREQ( iop.find("CRS"), "EPSG:999999" );
}

// A grid area far beyond the survey is cut to it: the stored horizon holds
// the survey's nodes, not billions of empty ones.
TEST_F( Hostile, GridAreaIsCutToTheSurvey )
{
    // Both ends fit a 32-bit int, but the number of lines between them, 4000000001, does not. Cut
    // to the survey, 41 x 41 = 1681 nodes are left.
    writeGridPar( "far.par", -2000000000, 2000000000 );
    if ( HasFatalFailure() ) return;
    const BatchRun run = runBatch( expand({"grid","%R/far.par","--output",
			"Cut","--survey","%R",sSurv},root_) );
    ASSERT_TRUE( run.ended_ ) << run.out_;
    EXPECT_EQ( run.status_, 0 ) << run.out_;
    EXPECT_NE( run.out_.find("inlines 100-140 step 1, crosslines 300-340"
			     " step 1"), std::string::npos ) << run.out_;
}


// No room at all left on the disk: a new output cannot even be claimed in
// the index, and the refusal says why. Needs root for the small tmpfs.
TEST_F( Hostile, NoRoomForTheClaimIsTold )
{
    const std::string mnt = root_ + "/small";
    ASSERT_TRUE( File::createDir(mnt.c_str()) );
    // A local object, so it is destroyed before TearDown removes root_, which holds the mount
    // point.
    const testutil::SmallTmpfs tmpfs( mnt, 16 );
    if ( !tmpfs.isMounted() )
	GTEST_SKIP() << tmpfs.whyNot();
    // The survey and the grid file must be in place before the disk is filled. Size 20 gives
    // inlines 100-120, the area asked for in in.par.
    buildSurvey( mnt, 20 );
    if ( HasFatalFailure() ) return;
    writeGridPar( mnt, "in.par", 100, 120 );
    if ( HasFatalFailure() ) return;
    {
	const int fd = ::open( (mnt+"/filler").c_str(), O_WRONLY|O_CREAT,
			       0600 );
	ASSERT_GE( fd, 0 );
	std::vector<char> buf( 1<<16, 'x' );
	// A write that finds less room than 64 KiB may store just a part and return a positive count.
	// The loop goes on after that and stops only when nothing more fits, so no remainder is left
	// for the index.
	while ( ::write(fd,buf.data(),buf.size()) > 0 ) {}
	::close( fd );
    }

    const Args runs[] = {
	{"attrib","DeltaCalc","-i","Seismic","-o","New","--survey","%R",sSurv},
	{"grid","%R/in.par","--output","New","--survey","%R",sSurv} };
    for ( const auto& args : runs )
    {
	SCOPED_TRACE( args[0] );
	// Taken after the filler was written, so the filler does not count as a change. %R stands for
	// mnt in these runs, not for root_.
	const testutil::FileTree before = testutil::fileTree( mnt.c_str() );
	const BatchRun run = runBatch( expand(args,mnt) );
	ASSERT_TRUE( run.ended_ ) << run.out_;
	EXPECT_EQ( run.status_, 1 ) << run.out_;
	EXPECT_NE( run.out_.find("cannot claim 'New'"), std::string::npos )
	    << run.out_;
	EXPECT_NE( run.out_.find("No space left on device"),
		   std::string::npos ) << run.out_;
	EXPECT_EQ( testutil::treeChanges(before,
		   testutil::fileTree(mnt.c_str())), "" ) << run.out_;
    }
}


// An index edited by hand, or with an entry whose data file went, is told as
// a warning and still used: a new output goes into it and the index is
// stamped anew. One with a line that does not read is read where it parses,
// but nothing is put into it: the run would store its data and still end
// with the index's error. Refused before the work, nothing written.
TEST_F( Hostile, DamagedIndexIsNotWrittenInto )
{
    const std::string omf = root_ + "/" + sSurv + "/Seismics/.omf";
    BufferString content;
    ASSERT_TRUE( File::getContent(omf.c_str(),content) );
    const std::string good( content.buf(), content.size() );
    // replaced() does not check that it finds its text, and replace() throws when given npos, so
    // the line has to be confirmed here first.
    ASSERT_NE( good.find("\n0.Name: Seismic\n"), std::string::npos );
    auto replaced = [&good]( const std::string& was, const std::string& by )
    {
	std::string txt( good );
	txt.replace( txt.find(was), was.size(), by );
	return txt;
    };
    // The damage is kept as a function and done in the loop, just before its run; building the
    // table changes nothing on disk.
    const struct { const char* name_; std::function<void()> damage_;
		   const char* msg_; bool written_; } cases[] = {
	{ "EditedAfterItsChecksum", [&]{
	    std::ofstream( omf, std::ios::binary|std::ios::trunc )
		<< replaced( "\n0.Name: Seismic\n", "\n0.Name: Seismic edited\n" );
	  }, "Warning: IOMan - the entry index", true },
	{ "EntryWithoutData", [&]{
	    ASSERT_TRUE( File::remove((root_+"/"+sSurv+
				       "/Seismics/Gradient_3.cbvs").c_str()) );
	  }, "is missing", true },
	{ "LineThatDoesNotParse", [&]{
	    // Without the colon the line has no separator between key and value. The first case keeps
	    // the colon, so its line still parses and only the checksum is off.
	    std::ofstream( omf, std::ios::binary|std::ios::trunc )
		<< replaced( "\n0.Name: Seismic\n", "\n0.Name Seismic\n" );
	  }, "does not parse (no key separator)", false } };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name_ );
	cs.damage_();
	// An ASSERT inside damage_ ends the lambda only.
	if ( HasFatalFailure() ) return;
	// Taken after the damage, so only what the run itself changes is compared.
	const testutil::FileTree before = testutil::fileTree( root_.c_str() );
	// The input is Intercept, which none of the cases touches, so the damage to Seismic or
	// Gradient cannot fail the run through its input. The output name differs by case, for
	// instance NewEntryWithoutData, and so does not meet an earlier output.
	const BatchRun run = runBatch( expand({"attrib","DeltaCalc","-i",
		"Intercept","-o",std::string("New")+cs.name_,"--survey","%R",
		sSurv},root_) );
	ASSERT_TRUE( run.ended_ ) << run.out_;
	EXPECT_NE( run.out_.find(cs.msg_), std::string::npos ) << run.out_;
	if ( cs.written_ )
	{
	    EXPECT_EQ( run.status_, 0 ) << run.out_;
	    EXPECT_NE( run.out_.find("Wrote"), std::string::npos ) << run.out_;
	    // The change stamped the index anew: no warning of it after
	    const BatchRun again = runBatch( expand({"info","%R",sSurv},
						    root_) );
	    ASSERT_TRUE( again.ended_ );
	    // Only the checksum warning has to be gone. Others may remain: after EntryWithoutData the
	    // data file is still missing.
	    EXPECT_EQ( again.out_.find("does not match its checksum"),
		       std::string::npos ) << again.out_;
	}
	else
	{
	    EXPECT_EQ( run.status_, 1 ) << run.out_;
	    EXPECT_EQ( run.out_.find("Wrote"), std::string::npos ) << run.out_;
	    EXPECT_EQ( testutil::treeChanges(before,
		       testutil::fileTree(root_.c_str())), "" ) << run.out_;
	}
	// This puts back the index alone. The removed Gradient_3.cbvs and the data stored by earlier
	// runs stay as they are, so the order of the cases matters: the last one runs with that file
	// missing as well.
	std::ofstream( omf, std::ios::binary|std::ios::trunc ) << good;
    }
}
