// od_batch grid under a memory limit (ulimit -v): a grid that fits the size
// cap but not the memory fails with a message, printed once, and stores
// nothing; a grid beyond the size cap is refused the same way. An existing
// output horizon is replaced only when asked to. A parameter file with a key
// that does not read as what it stands for, or a key given twice with
// different values, is refused naming the file, the key and the value;
// absent keys keep their defaults.

#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "iopar.h"
#include "pickset.h"
#include "ptrman.h"
#include "runcommand.h"
#include "surveyfixture.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace
{

using testutil::runCommand;

// Overlapping hits count too, because the search resumes one character after the last one: "aa" is
// found twice in "aaa". With the number of hits a test can tell a message printed once from one
// printed twice.
size_t count( const std::string& txt, const std::string& what )
{
    size_t nr = 0;
    for ( size_t pos=txt.find(what); pos!=std::string::npos;
	  pos=txt.find(what,pos+1) )
	nr++;
    return nr;
}

// A survey "G" of nrlines x nrlines in a new data root, with a flat 3D
// horizon "In" over [first, first+10] in both directions.
void makeSurvey( BufferString& root, int nrlines, int first, MultiID& horid )
{
    // A failed ASSERT ends this helper only, so callers must check HasFatalFailure() before they
    // use horid. root is set before the first check, horid only once the index entry exists.
    root = File::makeTempDir( "gridbatch" );
    SurveyInfo si;
    si.setName( "Grid batch" );
    si.setRanges( StepInterval<int>(1,nrlines,1),
		  StepInterval<int>(1,nrlines,1),
		  StepInterval<float>(0.f,2.f,0.004f) );
    si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
    BufferString err;
    ASSERT_TRUE( Survey::createAndSetSurvey(root,"G",si,err) ) << err.buf();
    // The horizon has 11 x 11 = 121 nodes at 1 s, inside the survey's 0 to 2 s. first+10 must not
    // pass nrlines, or part of it lies outside the survey.
    RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( 1.f,
	TrcKeySampling(BinID(first,first),BinID(first+10,first+10),
		       BinID(1,1)) );
    ASSERT_TRUE( hor );
    PtrMan<IOObj> ioobj = IOM().createEntry(
		EMHorizon3DTranslatorGroup::ioContext(), "In" );
    ASSERT_TRUE( ioobj );
    horid = ioobj->key();
    hor->setMultiID( horid );
    PtrMan<Executor> saver = hor->saver();
    ASSERT_TRUE( saver && saver->execute() );
}


// A Range run of the input horizon of makeSurvey over first .. first+10,
// gridded over [gridfirst, gridlast] in both directions.
IOPar rangeRun( const BufferString& root, const MultiID& horid, int first,
		int gridfirst, int gridlast, const char* method )
{
    // No output name is put in: a caller adds Output.Name or gives --output on the command line.
    IOPar par;
    par.set( "Survey.DataRoot", root.buf() );
    par.set( "Survey.Name", "G" );
    par.set( "Input.Version", "7.0.0" );
    par.set( "Input.3DHorizonID", horid );
    par.set( "Input.InlRange", first, first+10, 1 );
    par.set( "Input.CrlRange", first, first+10, 1 );
    par.set( "Input.ContourPolyNr", 0 );
    par.set( "GridDef.Version", "7.0.0" );
    par.set( "GridDef.ScopeType", 0 );
    par.set( "GridDef.Type", "Range" );
    par.set( "GridDef.InlRange", gridfirst, gridlast, 1 );
    par.set( "GridDef.CrlRange", gridfirst, gridlast, 1 );
    par.set( "GridDef.Method", method );
    return par;
}

} // namespace


TEST( GridBatch, BeyondMemoryAndBeyondTheCap )
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#endif
    BufferString root, err;
    MultiID horid;
    // The survey has 50000 lines each way so that the largest grid, of 46341, lies within it. A
    // grid area is cut to the survey, so with fewer lines the expected node count would not come
    // up.
    makeSurvey( root, 50000, 100, horid );
    if ( HasFatalFailure() ) return;

    // Both grid ranges start at 1 with step 1, so the node count is the square of last: 12000
    // gives 144000000 and 46341 gives 2147488281. The latter is the first square above the largest
    // 32-bit int, 2147483647; 46340 gives 2147395600, still below it.
    const struct { const char* name; int last; const char* why; } cases[] = {
	// 144 million nodes: the grid fits in 1.2 GB, its list of nodes not
	{ "beyond memory", 12000, "not enough memory for a grid of 144000000 "
				  "nodes" },
	{ "beyond the cap", 46341, "grid size out of range: 2147488281 nodes" },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	IOPar par = rangeRun( root, horid, 100, 1, cs.last,
			      "Nearest Neighbour" );
	par.set( "Output.Name", "Out" );
	const BufferString parfnm = FilePath( root.buf(), "grid.par" )
					.fullPath();
	ASSERT_TRUE( par.write(parfnm.buf(),nullptr) );

	// status starts at the value that fails the check below. Runs that should succeed start it at
	// -1 for the same reason.
	int status = 0;
	// ulimit -v counts in KiB, so this is about 1.2 GB of address space. The limit holds for the
	// shell that starts od_batch and for its children, not for the test process.
	const std::string out = runCommand( std::string("ulimit -v 1200000; ")
		+ ORV_BIN_DIR + "/od_batch grid '" + parfnm.buf() + "'",
		status );
	EXPECT_NE( status, 0 ) << out;
	EXPECT_EQ( count(out,cs.why), 1u ) << out;
	ASSERT_TRUE( IOM().setSurvey(root.buf(),"G",err) ) << err.buf();
	PtrMan<IOObj> stored = IOM().getLocal( "Out",
				EMHorizon3DTranslatorGroup::sGroupName() );
	EXPECT_FALSE( stored );
    }
    File::removeDir( root.buf() );
}


TEST( GridBatch, ExistingOutputIsReplacedOnlyWithOverwrite )
{
    BufferString root, err;
    MultiID horid;
    makeSurvey( root, 40, 10, horid );
    if ( HasFatalFailure() ) return;

    // Two runs over different areas: the second one's horizon is smaller
    auto parFor = [&]( int last ) {
	// A lambda that returns a value cannot use ASSERT, so a failed write is only recorded here.
	// The file name holds last (grid20.par, grid15.par), which keeps the second file from
	// overwriting the first.
	const IOPar par = rangeRun( root, horid, 10, 10, last,
				    "Nearest Neighbour" );
	const BufferString fnm = FilePath( root.buf(),
		BufferString("grid",last,".par").buf() ).fullPath();
	EXPECT_TRUE( par.write(fnm.buf(),nullptr) );
	return fnm;
    };
    const BufferString big = parFor( 20 ), small = parFor( 15 );
    const std::string batch = std::string( ORV_BIN_DIR ) + "/od_batch grid '";
    int status = -1;
    std::string out = runCommand( batch + big.buf() + "' --output Out",
				  status );
    ASSERT_EQ( status, 0 ) << out;
    EXPECT_NE( out.find("inlines 10-20"), std::string::npos ) << out;

    // This run and the next differ in --overwrite only, so the different outcome is down to that
    // flag.
    out = runCommand( batch + small.buf() + "' --output Out", status );
    EXPECT_NE( status, 0 ) << out;
    EXPECT_NE( out.find("a horizon named 'Out' exists already"),
	       std::string::npos ) << out;

    out = runCommand( batch + small.buf() + "' --output Out --overwrite",
		      status );
    EXPECT_EQ( status, 0 ) << out;
    EXPECT_NE( out.find("inlines 10-15"), std::string::npos ) << out;

    ASSERT_TRUE( IOM().setSurvey(root.buf(),"G",err) ) << err.buf();
    PtrMan<IOObj> stored = IOM().getLocal( "Out",
				EMHorizon3DTranslatorGroup::sGroupName() );
    ASSERT_TRUE( stored );
    // The stored horizon itself is read back: a stop of 20 would mean that the first run's data is
    // still in place, whatever the output said.
    EM::IOObjInfo info( stored->key() );
    EXPECT_EQ( info.getInlRange().stop, 15 );
    File::removeDir( root.buf() );
}


namespace
{

// A valid run with every key of its method, over the input horizon of
// makeSurvey with first 10.
IOPar validRun( const BufferString& root, const MultiID& horid )
{
    // This run must itself be accepted: the refusal cases change one key of it and put the failure
    // down to that key.
    IOPar par = rangeRun( root, horid, 10, 10, 20,
			  "Inverse Distance Weighted" );
    par.set( "GridDef.SearchRadius", 8000.f );
    par.set( "GridDef.MaxPoints", 50 );
    par.set( "Output.Name", "Out" );
    return par;
}


// The survey of makeSurvey must be current, since SI() turns the bin positions into coordinates.
// An undefined ID comes back when the entry or the store fails, and the caller has to test for it.
MultiID storePolygon( const char* nm )
{
    RefMan<Pick::Set> ps = new Pick::Set( nm );
    ps->setConnection( Pick::Set::Disp::Close );
    // The corners lie one line outside the grid of 10 to 20. Closed, they form a triangle over the
    // half where the inline number is not below the crossline number.
    for ( const BinID& b : { BinID(9,9), BinID(21,9), BinID(21,21) } )
	ps->add( Pick::Location(SI().transform(b),1.) );
    PtrMan<IOObj> ioobj = IOM().createEntry(
		PickSetTranslatorGroup::ioContext(), nm );
    uiString err;
    if ( !ioobj || !PickSetTranslator::store(*ps,ioobj.ptr(),err) )
	return MultiID::udf();
    return ioobj->key();
}

} // namespace


TEST( GridBatch, DamagedParameterFilesAreRefusedNamingKeyAndValue )
{
    BufferString root, err;
    MultiID horid;
    makeSurvey( root, 40, 10, horid );
    if ( HasFatalFailure() ) return;
    const MultiID polyid = storePolygon( "Crop" );
    ASSERT_FALSE( polyid.isUdf() );
    const BufferString hor( horid.toString() ), poly( polyid.toString() );
    // This reads as an ID in the horizon's own group but has no entry, so it tests the lookup and
    // not the parsing.
    const BufferString nosuch( BufferString("").add(horid.groupID())
					.add(".987") );

    // Each case changes one key of a valid run; add: a second entry
    const struct { const char* key; std::string val; bool add; }
    // Tabs separate the start, stop and step of a range, so "10\t20" lacks its step. A key that
    // validRun does not write, such as GridDef.ScopeHorID, is new in the file.
    cases[] = {
	{ "GridDef.InlRange", "10\tnan\t1", false },
	{ "GridDef.InlRange", "10\t20\tinf", false },
	{ "GridDef.CrlRange", "10\ttwenty\t1", false },
	{ "GridDef.CrlRange", "10\t20", false },
	{ "GridDef.InlRange", "10\t20\t0", false },
	{ "GridDef.InlRange", "20\t10\t1", false },
	{ "Input.InlRange", "10.5\t20\t1", false },
	{ "Input.CrlRange", "-inf\t20\t1", false },
	{ "GridDef.ScopeType", "7", false },
	{ "GridDef.ScopeType", "Convex Hull", false },
	{ "GridDef.ScopeType", "nan", false },
	{ "GridDef.Method", "Kriging", false },
	{ "GridDef.Type", "Box", false },
	{ "GridDef.SearchRadius", "nan", false },
	{ "GridDef.SearchRadius", "inf", false },
	{ "GridDef.SearchRadius", "-5", false },
	{ "GridDef.SearchRadius", "far", false },
	{ "GridDef.MaxPoints", "0", false },
	{ "GridDef.MaxPoints", "1.5", false },
	{ "GridDef.MaxPoints", "many", false },
	{ "Input.3DHorizonID", "In", false },
	{ "Input.3DHorizonID", nosuch.buf(), false },
	{ "Input.3DHorizonID", poly.buf(), false },
	{ "Input.2DHorizonID", hor.buf(), false },
	{ "GridDef.ScopeHorID", "nan.1", false },
	{ "GridDef.ScopeHorID", nosuch.buf(), false },
	{ "GridDef.ClipPolyID", "Crop", false },
	{ "GridDef.ClipPolyID", hor.buf(), false },
	{ "Input.ContourPolyNr", "-1", false },
	{ "Input.ContourPolyNr", "two", false },
	{ "Input.ContourPolyID.0", nosuch.buf(), false },
	{ "Input.ContourPolyNr", "2109876543", false },
	{ "GridDef.FaultPolyNr", "1", false },
	{ "GridDef.FaultPolyID.1", "fault", false },
	{ "GridDef.FaultPolyNr", "1e3", false },
	{ "Input.2DLineID.0", "999", false },
	{ "Input.2DLineID.2", "line 1", false },
	{ "Input.2DLineIDNr", "inf", false },
	{ "Output.Overwrite", "perhaps", false },
	{ "Output.Name", " ", false },
	{ "GridDef.Method", "Nearest Neighbour", true },
	{ "GridDef.SearchRadius", "12000", true },
	{ "Input.InlRange", "10\t21\t1", true },
	{ "Output.Name", "Other", true },
    };
    const BufferString parfnm = FilePath( root.buf(), "damaged.par" )
					.fullPath();
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( BufferString(cs.key," = ",cs.val.c_str()).buf() );
	IOPar par = validRun( root, horid );
	// set leaves one entry for the key, add puts a second beside the first: GridDef.SearchRadius
	// is then in the file both as 8000 and as 12000.
	if ( cs.add )
	    par.add( cs.key, cs.val.c_str() );
	else
	    par.set( cs.key, cs.val.c_str() );
	ASSERT_TRUE( par.write(parfnm.buf(),nullptr) );

	int status = 0;
	const std::string out = runCommand( std::string(ORV_BIN_DIR)
		+ "/od_batch grid '" + parfnm.buf() + "'", status );
	EXPECT_NE( status, 0 ) << out;
	EXPECT_NE( out.find(parfnm.buf()), std::string::npos ) << out;
	EXPECT_NE( out.find(BufferString("'",cs.key,"'").buf()),
		   std::string::npos ) << out;
	// The value must come back in quotes exactly as written, tabs included.
	EXPECT_NE( out.find("'"+cs.val+"'"), std::string::npos ) << out;
	EXPECT_EQ( out.find("Gridded horizon"), std::string::npos ) << out;
	ASSERT_TRUE( IOM().setSurvey(root.buf(),"G",err) ) << err.buf();
	// The last case gives both names, so neither may have an entry.
	for ( const char* nm : { "Out", "Other" } )
	{
	    PtrMan<IOObj> stored = IOM().getLocal( nm,
				EMHorizon3DTranslatorGroup::sGroupName() );
	    EXPECT_FALSE( stored ) << nm;
	}
    }

    // Absent keys keep their defaults; a key repeated with its own value
    // and every kind of key valid as written
    const struct { const char* name; const char* remove; const char* key;
		   const char* val; const char* expect; } good[] = {
	{ "no scope: Range", "GridDef.ScopeType", nullptr, nullptr,
	  "inlines 10-20 step 1, crosslines 10-20" },
	{ "no radius, no maximum: all samples", "GridDef.SearchRadius",
	  "GridDef.MaxPoints", nullptr, "121 of 121 nodes defined" },
	{ "no contour count", "Input.ContourPolyNr", nullptr, nullptr,
	  "inlines 10-20" },
	{ "method repeated", nullptr, "GridDef.Method",
	  "Inverse Distance Weighted", "inlines 10-20" },
	{ "crop polygon", nullptr, "GridDef.ClipPolyID", poly.buf(),
	  "inlines 10-20" },
	{ "steps of 2", nullptr, "GridDef.CrlRange", "10\t20\t2",
	  "crosslines 10-20 step 2" },
    };
    for ( const auto& cs : good )
    {
	SCOPED_TRACE( cs.name );
	IOPar par = validRun( root, horid );
	// These runs all store into Out, so from the second on they would be refused without this key.
	par.set( "Output.Overwrite", "Yes" );
	if ( cs.remove )
	    par.removeWithKey( cs.remove );
	// A row can drop two keys: remove, and key when it has no val. "no radius, no maximum" does
	// both and expects the 11 x 11 = 121 nodes defined. GridDef.Method is added, not set, so the
	// file holds it twice with one value, which is accepted.
	if ( cs.key && !cs.val )
	    par.removeWithKey( cs.key );
	else if ( cs.key && BufferString(cs.key) == "GridDef.Method" )
	    par.add( cs.key, cs.val );
	else if ( cs.key )
	    par.set( cs.key, cs.val );
	ASSERT_TRUE( par.write(parfnm.buf(),nullptr) );
	int status = -1;
	const std::string out = runCommand( std::string(ORV_BIN_DIR)
		+ "/od_batch grid '" + parfnm.buf() + "'", status );
	EXPECT_EQ( status, 0 ) << out;
	EXPECT_NE( out.find(cs.expect), std::string::npos ) << out;
    }
    File::removeDir( root.buf() );
}
