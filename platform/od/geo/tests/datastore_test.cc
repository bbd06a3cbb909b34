// The entry index under damage, at the end of the ID range, and with new
// entries whose writers live, died, or finished.

#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include "filetemp.h"
#include "ioman.h"
#include "outputclaim.h"
#include "pickset.h"
#include "ptrman.h"
#include "seis_testutil.h"
#include "seistrcreader.h"
#include "seistrcwriter.h"
#include "tempsurvey.h"
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The same group that the damage cases below spell out in their index lines, and that storeData()
// looks entries up by.
const char* sGroup = "PickSet Group";

// One entry as the index holds it. 'nr' numbers the lines and 'id' is the object ID, and the two
// differ: entryText(0,1,"First") starts with "0.ID: 1" and ends with "0.File: First_1.pck".
// 'extra' goes in as it is, without a newline, so a caller can finish that line itself, as is done
// with the Pending stamps.
BufferString entryText( int nr, int id, const char* nm,
			const char* extra=nullptr )
{
    BufferString txt;
    txt.add( nr ).add( ".ID: " ).add( id ).add( "\n" )
       .add( nr ).add( ".Name: " ).add( nm ).add( "\n" )
       .add( nr ).add( ".Group: " ).add( sGroup ).add( "\n" )
       .add( nr ).add( ".Translator: Orv\n" )
       .add( nr ).add( ".File: " ).add( nm ).add( "_" ).add( id )
       .add( ".pck\n" );
    if ( extra ) txt.add( extra );
    return txt;
}

// Tests write the index file straight to disk, then compare what IOM() makes of it with the raw
// text left in the file. The two views differ on purpose: an entry can be in the text and yet not
// be listed.
class DataStoreTest : public TempSurveyTest
{
protected:
    void SetUp() override
    {
	makeSurvey( "storetest", "Store_Survey", 1000.f,
		    ZDomain::Def::DepthMeter );
	// Needs the survey directory, so it comes after makeSurvey().
	omf_ = FilePath( IOM().surveyDir().buf(), "Locations", ".omf" )
		.fullPath();
    }
    const IOObjContext& ctxt() const
    { return PickSetTranslatorGroup::ioContext(); }
    // Replaces the whole index. Without 'withend' the closing "#end" is left out, which is how a
    // truncated file is imitated. Must stay void, as ASSERT_TRUE returns without a value.
    void writeIndex( const BufferString& body, bool withend=true )
    {
	BufferString txt( "#IOPar Object Management file\n" );
	txt.add( body );
	if ( withend ) txt.add( "#end\n" );
	BufferString err;
	ASSERT_TRUE( File::writeAtomic(omf_.buf(),txt,err) ) << err;
    }
    // The file as it is on disk, including entries that names() does not list.
    BufferString indexText() const
    {
	BufferString txt;
	File::getContent( omf_.buf(), txt );
	return txt;
    }
    // The entries IOM() is willing to show. The objects belong to 'objs' and end with it, so only
    // the names go back.
    BufferStringSet names() const
    {
	ManagedObjectSet<IOObj> objs;
	IOM().getEntries( ctxt(), objs );
	BufferStringSet nms;
	for ( const IOObj* o : objs ) nms.add( o->name() );
	return nms;
    }
    // Gives an existing entry its data: a set of one location. False if no entry of that name is
    // visible here, so the entry has to be created first.
    bool storeData( const char* nm )
    {
	PtrMan<IOObj> obj = IOM().getLocal( nm, sGroup );
	if ( !obj ) return false;
	RefMan<Pick::Set> ps = new Pick::Set( nm );
	ps->add( Pick::Location(Coord3(1,2,3)) );
	uiString err;
	return PickSetTranslator::store( *ps, obj, err );
    }

    BufferString	omf_;
};

} // namespace


// 'nextid' is the Next ID written to the index, 'nrcreated' how many of three attempts then
// succeed.
struct IDCase { od_int64 nextid; int nrcreated; };
class DataStoreIDs : public DataStoreTest,
		     public ::testing::WithParamInterface<IDCase> {};

TEST_P( DataStoreIDs, StopAtTheTopOfTheRangeWithAClearError )
{
    const IDCase& c = GetParam();
    // No entries at all, so the Next ID line alone decides which IDs are given out.
    writeIndex( BufferString("Next ID: ").add(c.nextid).add("\n") );
    int nrmade = 0;
    od_int64 lastid = -1;
    OD::LogRecorder rec;
    for ( int idx=0; idx<3; idx++ )
    {
	PtrMan<IOObj> obj = IOM().createEntry( ctxt(),
				BufferString("Set ",idx).buf() );
	// The first refusal ends the loop, so errMsg() below still holds the message of that attempt.
	if ( !obj ) break;
	nrmade++;
	lastid = obj->key().objectID();
	EXPECT_GT( lastid, 0 );
	EXPECT_LE( lastid, IOMan::maxObjectID() );
    }
    EXPECT_EQ( nrmade, c.nrcreated );
    // IDs are given out one after the other from 'nextid'. Starting at the maximum minus 1, two
    // entries are made and the last ID is (max-1) + 2 - 1 = max.
    if ( nrmade )
	EXPECT_EQ( lastid, c.nextid + nrmade - 1 );
    if ( nrmade < 3 )
    {
	EXPECT_TRUE( IOM().errMsg().contains("no object ID left") )
	    << IOM().errMsg();
	EXPECT_TRUE( IOM().errMsg().contains(omf_.buf()) );
	EXPECT_TRUE( rec.hasError("no object ID left") );
    }
}
// Just below the top there is room for two, at the top for one. The last two values lie above the
// range and give nothing; 1<<40 has only zeros in its low 32 bits, so it would look like 0 if it
// were cut to an int.
INSTANTIATE_TEST_SUITE_P( NextIDs, DataStoreIDs, ::testing::Values(
    IDCase{ 1, 3 },
    IDCase{ IOMan::maxObjectID()-1, 2 },
    IDCase{ IOMan::maxObjectID(), 1 },
    IDCase{ od_int64(2147483647), 0 },
    IDCase{ od_int64(1)<<40, 0 } ) );

// ID 2 is free and is also what Next ID says, yet the creation must fail: a new ID has to lie
// above those of the entries present as well, and here the highest is taken.
TEST_F( DataStoreTest, AnEntryAtTheTopIDLeavesNoRoomAbove )
{
    writeIndex( BufferString("Next ID: 2\n")
		.add(entryText(0,IOMan::maxObjectID(),"Top")) );
    EXPECT_EQ( names().size(), 1 );
    OD::LogRecorder rec;
    EXPECT_FALSE( IOM().createEntry(ctxt(),"Above") );
    EXPECT_TRUE( IOM().errMsg().contains("no object ID left") );
}


// 'entry1' is put between two good entries, 'nrgood' is how many names are listed then, and 'msg'
// is a part of the error that is logged. Each line of 'entry1' must end in a newline.
struct DamageCase { const char* what; const char* entry1; int nrgood;
		    const char* msg; };
class DamagedIndex : public DataStoreTest,
		     public ::testing::WithParamInterface<DamageCase> {};

TEST_P( DamagedIndex, LeavesTheEntryOutNamesItAndKeepsIt )
{
    const DamageCase& c = GetParam();
    // Good entries on both sides show that damage in the middle stops neither what was read before
    // it nor what comes after.
    writeIndex( BufferString("Next ID: 4\n").add(entryText(0,1,"First"))
		.add(c.entry1).add(entryText(2,3,"Third")) );
    OD::LogRecorder rec;
    // The recorder has to exist before this call, as reading the index is what logs the damage.
    const BufferStringSet nms = names();
    EXPECT_EQ( nms.size(), c.nrgood ) << nms.cat(", ");
    EXPECT_TRUE( nms.isPresent("First") && nms.isPresent("Third") );
    bool named = false;
    // Looks for the file name and the reason in one and the same error. Two separate searches
    // could be satisfied by two unrelated messages.
    for ( const auto& err : rec.errors() )
	named = named || ( BufferString(err.c_str()).contains(omf_.buf())
			&& BufferString(err.c_str()).contains(c.msg) );
    EXPECT_TRUE( named ) << c.what;

    BufferStringSet msgs;
    // The explicit check must report the damage too, although the listing above went on without
    // the entry.
    EXPECT_FALSE( IOM().checkIndexes(msgs) );
    EXPECT_FALSE( msgs.isEmpty() );

    // Changes go on, and the damaged lines stay for someone to repair.
    PtrMan<IOObj> added = IOM().createEntry( ctxt(), "Added" );
    ASSERT_TRUE( added ) << IOM().errMsg();
    // IDs 2 and 3 lie below Next ID, so a damaged entry's ID is not given to the new one.
    EXPECT_GE( added->key().objectID(), 4 );
    EXPECT_TRUE( names().isPresent("Added") );
    const BufferString after = indexText();
    BufferStringSet damagedvals;
    // Goes through the damaged lines one by one and looks for each from its ": " on. The number in
    // front is left out of the comparison, so the entry may be renumbered when the index is
    // rewritten: "1.Name: Second" is searched as ": Second". The step to the next line relies on
    // strchr() finding a newline.
    for ( const char* p=c.entry1; *p; )
    {
	const char* eol = std::strchr( p, '\n' );
	const BufferString line( std::string(p,eol).c_str() );
	const char* colon = std::strstr( line.buf(), ": " );
	if ( colon )
	    EXPECT_TRUE( after.contains(colon) ) << colon << "\n" << after;
	p = eol + 1;
    }
}
// Where an ID is used twice the first entry keeps it, so "First" stays listed. In the last case
// entry 1 itself is whole and only the stray line is wrong, hence three good names instead of two.
INSTANTIATE_TEST_SUITE_P( Entries, DamagedIndex, ::testing::Values(
    DamageCase{ "ID not a number", "1.ID: 2x\n1.Name: Second\n1.Group: "
	"PickSet Group\n1.Translator: Orv\n1.File: Second_2.pck\n", 2,
	"entry 1 of" },
    DamageCase{ "ID beyond the range", "1.ID: 2147483647\n1.Name: Second\n"
	"1.Group: PickSet Group\n1.Translator: Orv\n1.File: S.pck\n", 2,
	"out of range" },
    DamageCase{ "ID twice", "1.ID: 1\n1.Name: Second\n1.Group: PickSet Group\n"
	"1.Translator: Orv\n1.File: Second_1.pck\n", 2, "used twice" },
    DamageCase{ "no name", "1.ID: 2\n1.Group: PickSet Group\n"
	"1.Translator: Orv\n1.File: Second_2.pck\n", 2, "no name" },
    DamageCase{ "no file", "1.ID: 2\n1.Name: Second\n1.Group: PickSet Group\n"
	"1.Translator: Orv\n", 2, "('Second') is damaged (no file name)" },
    DamageCase{ "line of no entry", "1.ID: 2\n1.Name: Second\n1.Group: "
	"PickSet Group\n1.Translator: Orv\n1.File: Second_2.pck\n"
	"1x.Name: stray\n", 3, "belongs to no entry" } ) );

// Damage that concerns the index as a whole and not one entry. 'nrread' entries are still listed,
// but a change is refused with 'msg' in the error.
struct BadFileCase { const char* what; const char* body; bool withend;
		     int nrread; const char* msg; };
class DamagedIndexFile : public DataStoreTest,
			 public ::testing::WithParamInterface<BadFileCase> {};

TEST_P( DamagedIndexFile, IsNotChanged )
{
    const BadFileCase& c = GetParam();
    writeIndex( BufferString(c.body), c.withend );
    // Kept to show at the end that the refused change left the text exactly as it was. Rewriting
    // from a partly read index could drop entries for good.
    const BufferString before = indexText();
    OD::LogRecorder rec;
    // Reading is more lenient than changing: with Next ID "3x" the complete entry A is still
    // listed, while no new entry can be made because no ID can be derived.
    EXPECT_EQ( names().size(), c.nrread );
    EXPECT_TRUE( rec.hasError(omf_.buf()) ) << c.what;
    EXPECT_FALSE( IOM().createEntry(ctxt(),"New") );
    EXPECT_TRUE( IOM().errMsg().contains(omf_.buf()) ) << IOM().errMsg();
    EXPECT_TRUE( IOM().errMsg().contains(c.msg) ) << IOM().errMsg();
    EXPECT_EQ( indexText(), before );
}
// The truncated case is the one written without "#end". In the others the file is complete and the
// value of Next ID is what blocks a change.
INSTANTIATE_TEST_SUITE_P( Files, DamagedIndexFile, ::testing::Values(
    BadFileCase{ "truncated", "Next ID: 3\n0.ID: 1\n0.Name: A\n", false, 0,
		 "is damaged" },
    BadFileCase{ "Next ID not a number", "Next ID: 3x\n0.ID: 1\n0.Name: A\n"
		 "0.Group: PickSet Group\n0.Translator: Orv\n0.File: A.pck\n",
		 true, 1, "'Next ID' is '3x'" },
    BadFileCase{ "Next ID negative", "Next ID: -5\n", true, 0,
		 "'Next ID' is '-5'" } ) );

// Written without writeIndex(), which puts the proper index header on top. Here the file is well
// formed but its header names another type, so it may neither be listed from nor written over.
TEST_F( DataStoreTest, WrongFileTypeIsRefused )
{
    BufferString err;
    ASSERT_TRUE( File::writeAtomic(omf_.buf(),BufferString("#IOPar Survey Info"
		"\nNext ID: 3\n#end\n"),err) );
    OD::LogRecorder rec;
    EXPECT_TRUE( names().isEmpty() );
    EXPECT_FALSE( IOM().createEntry(ctxt(),"New") );
    EXPECT_TRUE( IOM().errMsg().contains(omf_.buf()) );
}


namespace
{
// A child that reports what it is given to do (by default its stamp) and
// then waits to be killed.
struct LiveWriter
{
    // Forks a child that calls 'run', sends the text back through a pipe and then sleeps. The
    // parent's read waits for that text, so once the constructor is done the child has finished
    // 'run' and is still alive. The child never leaves its branch, otherwise it would carry on
    // with the parent's tests.
    LiveWriter( const std::function<BufferString()>& run
		    = []{ return File::processStamp(); } )
    {
	int fds[2];
	if ( ::pipe(fds) != 0 ) return;
	pid_ = ::fork();
	if ( pid_ == 0 )
	{
	    // Called after the fork, so a process stamp made here is the child's and not the parent's.
	    const BufferString st = run();
	    (void)!::write( fds[1], st.buf(), size_t(st.size()) );
	    ::close( fds[1] );
	    while ( true ) ::pause();
	}
	::close( fds[1] );
	// One byte less than the buffer is read, so the text stays null-terminated. A report can be 63
	// characters at most.
	char buf[64] = { 0 };
	(void)!::read( fds[0], buf, sizeof(buf)-1 );
	::close( fds[0] );
	stamp_ = buf;
    }
    // Also ends the child when a failed ASSERT leaves the test early.
    ~LiveWriter()	{ kill(); }
    // SIGKILL cannot be caught, so the child gets no chance to clean up after itself. Can be
    // called again without effect.
    void kill()
    {
	// More than a shortcut: ::kill() with pid -1 signals every process the user may signal, and
	// with 0 the whole process group.
	if ( pid_ <= 0 ) return;
	::kill( pid_, SIGKILL );
	// Collects the child, so that it is really gone on return and not a zombie whose pid still
	// exists.
	int status; ::waitpid( pid_, &status, 0 );
	pid_ = -1;
    }
    // -1 as long as there is no child: the pipe or the fork failed, or kill() has been called.
    pid_t	pid_ = -1;
    BufferString stamp_;	// what it reported
};
}

TEST_F( DataStoreTest, NewEntriesShowOnlyWithTheirData )
{
    // Stays alive until kill() further down, so its Pending stamp is that of a running process.
    LiveWriter writer;
    ASSERT_FALSE( writer.stamp_.isEmpty() );
    // Its pid with another start: a pid reused since.
    const BufferString deadstamp( "", int(writer.pid_), ":0" );
    const BufferString pending( "1.Pending: " );
    // Four states side by side: finished, pending with a live writer, pending with a dead one, and
    // pending with a dead one whose data file exists. Line numbers run one behind the IDs, so
    // "Writing" has ID 2.
    writeIndex( BufferString("Next ID: 5\n")
	.add(entryText(0,1,"Done"))
	.add(entryText(1,2,"Writing","1.Pending: ")).add(writer.stamp_).add("\n")
	.add(entryText(2,3,"Died","2.Pending: ")).add(deadstamp).add("\n")
	.add(entryText(3,4,"DiedAfterData","3.Pending: ")).add(deadstamp)
	.add("\n") );
    // The name has to match the File line that entryText() made from name and ID,
    // "DiedAfterData_4.pck". That the file exists is enough for the entry to show, its content
    // being a single "x".
    std::ofstream( FilePath(IOM().surveyDir().buf(),"Locations",
			    "DiedAfterData_4.pck").fullPath().buf() ) << "x";

    BufferStringSet nms = names();
    EXPECT_EQ( nms.cat(","), "Done,DiedAfterData" );
    // A pending entry is hidden when asked for by key or by name too, not only in the list.
    EXPECT_FALSE( IOM().get(MultiID(100030,2)) );
    EXPECT_FALSE( IOM().getLocal("Died",sGroup) );

    // The next change removes what dead writers left without data.
    PtrMan<IOObj> mine = IOM().createEntry( ctxt(), "Mine" );
    ASSERT_TRUE( mine );
    BufferString txt = indexText();
    // The newline matters: without it "Name: Died" would also be found in "Name: DiedAfterData".
    EXPECT_FALSE( txt.contains("Name: Died\n") ) << txt;
    EXPECT_TRUE( txt.contains("Name: Writing\n") ) << txt;
    EXPECT_TRUE( txt.contains(writer.stamp_.buf()) ) << txt;
    // Two entries carried this stamp. One has been removed and the other, having data, has lost
    // its Pending line.
    EXPECT_FALSE( txt.contains(BufferString(deadstamp,"\n").buf()) ) << txt;
    // This process sees its own new entry, others do not until it has data.
    EXPECT_TRUE( names().isPresent("Mine") );
    // 'txt' was read before any data was stored, so "Mine" is still marked with this process's
    // stamp there.
    EXPECT_TRUE( txt.contains(File::processStamp().buf()) );
    ASSERT_TRUE( storeData("Mine") );
    // Read from disk again: storing the data has ended the pending state.
    EXPECT_FALSE( indexText().contains(File::processStamp().buf()) );

    // The same name from here joins the live writer.
    PtrMan<IOObj> joined = IOM().createEntry( ctxt(), "Writing" );
    ASSERT_TRUE( joined );
    // The ID of the hidden entry and not a new one, so two writers of one name share an entry.
    EXPECT_EQ( joined->key(), MultiID(100030,2) );
    writer.kill();
    PtrMan<IOObj> other = IOM().createEntry( ctxt(), "Other" );
    ASSERT_TRUE( other );
    // The first writer is dead by now, but this process joined the entry and still runs. The
    // creation of "Other", which clears away dead writers' entries, must therefore leave it.
    EXPECT_TRUE( indexText().contains("Name: Writing\n") )
	<< "a live writer remains";
}

// Two children each create an entry without giving it data. One ends through the normal exit, the
// other as if killed, and the index is looked at afterwards.
TEST_F( DataStoreTest, AProcessTakesItsUnfinishedEntriesAlong )
{
    const BufferString root = root_, survdir = survdir_;
    for ( const bool clean : { true, false } )
    {
	const pid_t pid = ::fork();
	if ( pid == 0 )
	{
	    BufferString err;
	    // The exit codes differ per step, so the check on the status in the parent tells whether
	    // opening the survey (3) or creating the entry (4) went wrong.
	    if ( !IOM().setSurvey(root.buf(),survdir.buf(),err) ) ::_exit( 3 );
	    PtrMan<IOObj> obj = IOM().createEntry( ctxt(),
				    clean ? "Ended" : "Killed" );
	    if ( !obj ) ::_exit( 4 );
	    if ( clean ) std::exit( 0 );	// runs the data store's exit
	    ::_exit( 0 );			// as a kill: nothing runs
	}
	int status = -1;
	::waitpid( pid, &status, 0 );
	// Reached after the child has been waited for, so the children run one after the other and
	// both are dead when the index is read.
	ASSERT_EQ( WEXITSTATUS(status), 0 );
    }
    BufferString txt = indexText();
    EXPECT_FALSE( txt.contains("Name: Ended") ) << txt;
    // Its lines are still in the file because no one has changed the index since that child ended.
    // They are not listed, though.
    EXPECT_TRUE( txt.contains("Name: Killed") ) << txt;
    EXPECT_FALSE( names().isPresent("Killed") );
    PtrMan<IOObj> obj = IOM().createEntry( ctxt(), "Next" );
    ASSERT_TRUE( obj );
    // The creation of "Next" was the first change after the kill, and it took the dead entry away.
    EXPECT_FALSE( indexText().contains("Name: Killed") );
}


namespace
{
// 'replace1_' and 'replace2_' are the replace flags of the first and the second claim. 'name_'
// becomes part of the test name, so it can hold only letters, digits and underscores.
struct ClaimCase
{
    const char*	name_;
    bool	file_;		// a plain file, else a store entry
    bool	replace1_, replace2_;
    bool	second_;	// the second claim is had
};
}

class OutputClaims : public DataStoreTest,
		     public ::testing::WithParamInterface<ClaimCase> {};

TEST_P( OutputClaims, ExcludeOthersUntilTheHolderEndsOrDies )
{
    const ClaimCase& cc = GetParam();
    const BufferString fnm = FilePath( root_.buf(), "out.gpkg" ).fullPath();
    // The caller owns the result. In the child nothing deletes it, which is what keeps the claim
    // held until the kill; in the parent a PtrMan takes it.
    auto make = [&]( bool replace )
    {
	return cc.file_ ? new OutputClaim( fnm.buf(), replace )
			: new OutputClaim( ctxt(), "Claimed", replace );
    };
    {
	// A child that takes the claim and keeps it until it is killed
	LiveWriter first( [&]{ return BufferString(
			    make(cc.replace1_)->isOK() ? "holds" : "refused"); } );
	// With this report the claim is known to be in place before the second one is tried.
	ASSERT_EQ( first.stamp_, "holds" );
	// Another process's claim is the same as a second run's
	PtrMan<OutputClaim> second = make( cc.replace2_ );
	EXPECT_EQ( second->isOK(), cc.second_ ) << second->errMsg();
	// A claim that is had sees nothing in its way, a refused one sees the output as existing. In
	// both cases the first holder is alive, so the output is being made.
	EXPECT_EQ( second->exists(), !cc.second_ );
	EXPECT_EQ( second->isBeingMade(), true );
	if ( !cc.second_ )
	    EXPECT_TRUE( second->errMsg().contains("exists") );
	// Released before the holder is killed, so that only the dead process's claim is left for the
	// next block.
	second = nullptr;
	first.kill();
    }
    // The dead holder's claim does not count, and goes.
    {
	// Both kinds are claimed whatever the case is about, so one of the two follows a dead holder
	// and the other had no holder before.
	OutputClaim after( fnm.buf(), false );
	OutputClaim afterentry( ctxt(), "Claimed", false );
	EXPECT_TRUE( after.isOK() ) << after.errMsg();
	EXPECT_TRUE( afterentry.isOK() ) << afterentry.errMsg();
	EXPECT_FALSE( afterentry.isBeingMade() );
	BufferStringSet files;
	File::listDir( root_.buf(), files, true );
	int nrclaims = 0, pid = 0;
	for ( const auto& f : files )
	    if ( OutputClaim::isClaimFileName(f.buf(),pid) ) nrclaims++;
	// The one claim file belongs to 'after'. Two would mean the dead holder's file was still
	// there; the claim on the entry adds none to this directory.
	EXPECT_EQ( nrclaims, 1 ) << files.cat( "," );
    }
    // Released without data: nothing is left.
    BufferStringSet files;
    // Both claims ended with the block above, so a claim file found now would be a leftover.
    File::listDir( root_.buf(), files, true );
    for ( const auto& f : files )
    {
	int pid = 0;
	EXPECT_FALSE( OutputClaim::isClaimFileName(f.buf(),pid) ) << f;
    }
    // The entry was made for the claim only. As no data was stored, it goes when the claim does.
    EXPECT_FALSE( indexText().contains("Name: Claimed\n") ) << indexText();
}

// The second claim's own replace flag decides: 'second_' equals 'replace2_' in all six cases. That
// the first run was a replacing one gives no one else access.
INSTANTIATE_TEST_SUITE_P( Kinds, OutputClaims, ::testing::Values(
    ClaimCase{ "FileRefused", true, false, false, false },
    ClaimCase{ "FileRefusedAfterAReplacingRun", true, true, false, false },
    ClaimCase{ "FileReplacedToo", true, false, true, true },
    ClaimCase{ "EntryRefused", false, false, false, false },
    ClaimCase{ "EntryRefusedAfterAReplacingRun", false, true, false, false },
    ClaimCase{ "EntryReplacedToo", false, false, true, true } ),
    []( const ::testing::TestParamInfo<ClaimCase>& i )
    { return std::string( i.param.name_ ); } );

TEST_F( DataStoreTest, AClaimedEntryWithDataStaysAndAnExistingOneIsRefused )
{
    {
	OutputClaim claim( ctxt(), "Kept", false );
	ASSERT_TRUE( claim.isOK() ) << claim.errMsg();
	// Stored while the claim is held. When the claim ends with this block the entry has data and
	// therefore stays, unlike in the test above.
	ASSERT_TRUE( storeData("Kept") );
    }
    EXPECT_TRUE( names().isPresent("Kept") );
    OutputClaim again( ctxt(), "Kept", false );
    EXPECT_TRUE( again.exists() );
    // Refused because of the data and not because of a running writer, and a caller can tell the
    // two apart.
    EXPECT_FALSE( again.isBeingMade() );
    OutputClaim replacing( ctxt(), "Kept", true );
    EXPECT_TRUE( replacing.isOK() );
    EXPECT_TRUE( replacing.replacesExisting() );
    // Given up without new data: the entry that was to be replaced must survive.
    replacing.release();
    EXPECT_TRUE( names().isPresent("Kept") );
}


namespace
{
// Writes the lines with every sample set to val; the writer closes unless
// asked not to.
bool write2D( const IOObj& ds, const TypeSet<Pos::GeomID>& gids, float val,
	      bool close=true )
{
    // Without close() the writer is simply destroyed at the end of the function, which stands for
    // a run that was broken off.
    SeisTrcWriter wrr( &ds );
    const StepInterval<float> zs( 0.f, 0.1f, 0.004f );
    // The sampling of all lines is set before the first trace is put.
    for ( const auto& g : gids )
	wrr.setLineSampling( g, StepInterval<int>(1,10,1), zs );
    // One sample more than there are steps: 0 to 0.1 at 0.004 makes 25 steps, so 26 samples.
    SeisTrc trc( zs.nrSteps()+1 );
    trc.info().sampling = SamplingData<float>( 0.f, 0.004f );
    for ( int is=0; is<trc.size(); is++ ) trc.set( is, val );
    for ( const auto& g : gids )
	for ( int nr=1; nr<=10; nr++ )
	{
	    // One trace is used for all positions, and only its key changes from put to put.
	    trc.info().trckey = TrcKey( g, nr );
	    if ( !wrr.put(trc) ) return false;
	}
    // If 'close' is false this gives true without closing, so the caller still learns that every
    // put() went well.
    return !close || wrr.close();
}

// The first sample of trace 5 per line, in GeomID order.
std::vector<float> lineValues( const IOObj& ds, const TypeSet<Pos::GeomID>& gids )
{
    std::vector<float> res;
    for ( const auto& g : gids )
    {
	// A new reader per line, as the selection covers a single line.
	SeisTrcReader rdr( &ds );
	auto* sd = new Seis::RangeSelData( true );
	sd->setGeomID( g );
	rdr.setSelData( sd );
	SeisTrc trc;
	// Stays -1 if trace 5 is not found. The tests write 1, 2 and 3, so a missing line cannot pass
	// for a written one.
	float v = -1;
	while ( rdr.get(trc) )
	    if ( trc.info().trcNr() == 5 ) v = trc.get( 0 );
	res.push_back( v );
    }
    return res;
}
}

TEST_F( DataStoreTest, A2DDataSetIsReplacedAsAWhole )
{
    uiString err;
    TypeSet<Pos::GeomID> gids;
    for ( const char* nm : { "L1", "L2" } )
	gids.add( Survey::GM().addNewEntry( SeisTest::straightLine(nm,1,10,
				Coord(612000,6723000),0.,25.), err ) );
    // Both lines must have been added before their IDs are used for writing.
    ASSERT_TRUE( gids[0].is2D() && gids[1].is2D() ) << err.getFullString();
    PtrMan<IOObj> ds = IOM().createEntry(
		SeisTrc2DTranslatorGroup::ioContext(), "Set 2D" );
    ASSERT_TRUE( ds );
    // The data set's main file is a folder here. Its parent is looked at in the end for anything
    // left beside it.
    const BufferString dir = ds->mainFileName();
    const BufferString parent = FilePath( dir.buf() ).pathOnly();

    // Not closed: nothing shows, nothing stays behind.
    ASSERT_TRUE( write2D(*ds,gids,1.f,false) );
    // The first write was not closed, so even the folder must not be there yet.
    EXPECT_FALSE( File::exists(dir.buf()) );
    ASSERT_TRUE( write2D(*ds,gids,1.f) );
    EXPECT_EQ( lineValues(*ds,gids), (std::vector<float>{1.f,1.f}) );
    EXPECT_FALSE( indexText().contains(File::processStamp().buf()) )
	<< "complete data ends the pending state";

    // One line again: the other is kept, the old folder goes.
    TypeSet<Pos::GeomID> second; second.add( gids[1] );
    ASSERT_TRUE( write2D(*ds,second,2.f) );
    // Only L2 was written with 2, so the 1 of L1 has to come from the earlier data.
    EXPECT_EQ( lineValues(*ds,gids), (std::vector<float>{1.f,2.f}) );
    ASSERT_TRUE( write2D(*ds,gids,3.f,false) );
    // The unclosed write of 3 to both lines changed nothing: the set is replaced at close() or not
    // at all.
    EXPECT_EQ( lineValues(*ds,gids), (std::vector<float>{1.f,2.f}) );
    BufferStringSet nms;
    File::listDir( parent.buf(), nms );
    for ( const auto& nm : nms )
	EXPECT_FALSE( nm.endsWith(".tmp") ) << nm;
}


// 'from' must occur literally in the survey file that the fixture makes. It is replaced by 'to',
// and 'msg' must then be in the error.
struct SurveyDamage { const char* what; const char* from; const char* to;
		      const char* msg; };
class DamagedSurveyFile : public DataStoreTest,
			  public ::testing::WithParamInterface<SurveyDamage> {};

TEST_P( DamagedSurveyFile, IsRefusedNamingTheFile )
{
    const SurveyDamage& c = GetParam();
    const BufferString fnm = FilePath( IOM().surveyDir().buf(),
				       SurveyInfo::sKeySurvFile() ).fullPath();
    BufferString txt;
    ASSERT_TRUE( File::getContent(fnm.buf(),txt) );
    // If the file's layout ever changes, this fails at once; otherwise the replacement would find
    // nothing and an undamaged survey would be opened.
    ASSERT_TRUE( txt.contains(c.from) ) << txt;
    txt.replace( c.from, c.to );
    BufferString err;
    ASSERT_TRUE( File::writeAtomic(fnm.buf(),txt,err) );
    // Compared after the refusal: a survey that cannot be opened must leave the current one in
    // place.
    const BufferString name = SI().name();
    EXPECT_FALSE( IOM().setSurvey(root_.buf(),survdir_.buf(),err) ) << c.what;
    EXPECT_TRUE( err.contains(fnm.buf()) ) << err;
    EXPECT_TRUE( err.contains(c.msg) ) << err;
    EXPECT_EQ( SI().name(), name );
}
// Most values are readable but cannot be used: too many samples or positions, or a step of 0 that
// gives no count. "Depth metre" shows that an unknown Z domain is refused and not replaced by a
// default.
INSTANTIATE_TEST_SUITE_P( Fields, DamagedSurveyFile, ::testing::Values(
    SurveyDamage{ "huge Z range", "Z range: 0\t1000\t4",
		  "Z range: 0\t2147483648\t4", "holds more than" },
    SurveyDamage{ "Z not a number", "Z range: 0\t1000\t4",
		  "Z range: 0\tnan\t4", "Z range" },
    SurveyDamage{ "inline range beyond the numbers", "In-line range: 1\t100",
		  "In-line range: -2147483000\t100", "outside the numbers" },
    SurveyDamage{ "crossline count", "Cross-line range: 1\t100\t1",
		  "Cross-line range: 1\t999999999\t1", "positions" },
    SurveyDamage{ "work Z range", "Work Z range: 0\t1000\t4",
		  "Work Z range: 0\t1000\t0", "steps" },
    SurveyDamage{ "Z domain", "Z domain: Depth meter",
		  "Z domain: Depth metre", "unknown Z domain" },
    SurveyDamage{ "transform", "Transform X: 0\t25\t0",
		  "Transform X: 0\tinf\t0", "transform" } ) );

TEST_F( DataStoreTest, AChangedOrLengthenedGeometryIsRefused )
{
    uiString err;
    const Pos::GeomID gid = Survey::GM().addNewEntry(
	SeisTest::straightLine("Checked",1,40,Coord(1000,2000),30.,10.), err );
    ASSERT_TRUE( gid.is2D() );
    // The geometry is stored as an entry whose object ID is the line's GeomID.
    PtrMan<IOObj> ioobj = IOM().get( MultiID(100100,gid.asInt()) );
    ASSERT_TRUE( ioobj );
    const BufferString fnm = ioobj->mainFileName();
    BufferString orig;
    ASSERT_TRUE( File::getContent(fnm.buf(),orig) );
    for ( const bool flip : { true, false } )
    {
	// Each round starts from the undamaged content, so the two kinds of damage do not add up.
	std::string s = orig.stdStr();
	if ( flip )
	    s[s.size()-5] ^= 0x10;	// a bit of the last Y coordinate
	else
	    s.append( 24, '\0' );	// one record more than the header says
	// Binary, so that no byte is changed on the way. The stream is a temporary and is closed at
	// the end of the statement, before the file is read.
	std::ofstream( fnm.buf(), std::ios::binary|std::ios::trunc ) << s;
	uiString rerr;
	// Reads from the entry's file directly, without asking Survey::GM(), where the line was added
	// above.
	RefMan<Survey::Geometry2D> geom =
		Survey::GeometryManager::read( *ioobj, rerr );
	EXPECT_FALSE( geom );
	const BufferString msg( rerr.getFullString() );
	EXPECT_TRUE( msg.contains("'Checked'") && msg.contains(fnm.buf()) )
	    << msg;
	// A flipped bit leaves the size as it was, so only the checksum can show it. The added record
	// is to be reported as a wrong size.
	EXPECT_TRUE( msg.contains(flip ? "checksum" : "size") ) << msg;
    }
}
