/*
 * Picks the object that answers when the UI would wait for a user, and implements the one that
 * answers from a script. uiDriver() returns the installed driver, or else a shared headless one or
 * the Qt one. In the scripted driver a dialog, question, file, colour or menu call adds a Record,
 * looks up the first unused Expect that fits, marks it used and answers from it; without one it
 * flags the record and declines. Handlers may open further dialogs or queue more entries, which
 * grows the vectors, so code that runs after a handler goes by index and not by reference.
 */
#include "uiinteraction.h"
#include "uiaction.h"
#include "uifiledlg.h"
#include "uimainwin.h"
#include "uitaskrunner.h"
#include "errmsg.h"
#include "envvars.h"
#include <QGuiApplication>
#include <mutex>

namespace
{
// Not owned: whoever installs a driver keeps it alive until another takes its place. Null leaves
// the choice to uiDriver().
uiInteraction* installed_ = nullptr;

// Without a display nothing may wait: an empty script answers, and every
// question asked is logged.
bool noDisplay()
{
    // The variable also tells before an application object exists. Testing the start of the value
    // accepts options behind the name, as in "offscreen:...".
    const BufferString plf = GetEnvVar( "QT_QPA_PLATFORM" );
    if ( plf.startsWith("offscreen") || plf.startsWith("minimal") )
	return true;
    // The platform name is asked only of a GUI application. With a plain QCoreApplication, or none
    // yet, the function ends in true, as no window can be shown.
    if ( qobject_cast<QGuiApplication*>(QCoreApplication::instance()) )
    {
	const BufferString nm( QGuiApplication::platformName().toUtf8().constData() );
	return nm == "offscreen" || nm == "minimal";
    }
    return true;
}

uiScriptedInteraction& headlessDriver()
{
    // Made at the first headless call and kept for the rest of the process, so its records add up
    // over all calls.
    static uiScriptedInteraction* d = nullptr;
    if ( !d )
    {
	// The false keeps it from installing itself. Otherwise uiDriver() would find it in installed_
	// and go on returning it after a GUI application was made.
	d = new uiScriptedInteraction( false );
	d->setFailureHandler( []( const char* what )
	{ ErrMsg( BufferString("uiInteraction - unanswered: ",what) ); } );
    }
    return *d;
}
}

uiInteraction& uiDriver()
{
    // An installed driver wins even when there is a display, which lets a script take over a GUI
    // run. The display test is repeated at each call, so the default can change once the
    // application exists.
    if ( installed_ ) return *installed_;
    if ( noDisplay() ) return headlessDriver();
    static uiQtInteraction qtdrv;
    return qtdrv;
}

uiInteraction* setUiDriver( uiInteraction* d )
{
    // Null is accepted and brings back the default choice. The old pointer is returned so that the
    // caller can restore it later.
    uiInteraction* prev = installed_;
    installed_ = d;
    return prev;
}


// --- scripted driver -------------------------------------------------------

uiScriptedInteraction::uiScriptedInteraction( bool install )
{
    if ( install )
    {
	prev_ = setUiDriver( this );
	installed_ = true;
    }
}

uiScriptedInteraction::~uiScriptedInteraction()
{
    // The member hides the global of the same name, hence the "::". The previous driver comes back
    // only while this one is still current; a driver installed later stays in place.
    if ( installed_ && ::installed_ == this )
	setUiDriver( prev_ );
}

// An empty match fits anything, even a null text. Otherwise it is a substring test: "Save" fits
// "Save changes?".
static bool matches( const BufferString& m, const char* t )
{ return m.isEmpty() || (t && BufferString(t).contains(m.buf())); }

uiScriptedInteraction::Expect* uiScriptedInteraction::findExpect(
		const char* kind, const char* t1, const char* t2 )
{
    // Goes in the order of queuing: after answer(1) and answer(0) the first question gets 1 and
    // the second 0. Used entries stay in the vector and are skipped. The returned pointer is
    // invalid once another entry is queued.
    for ( auto& e : expects_ )
	if ( !e.used_ && e.kind_ == kind
	  && (matches(e.match_,t1) || (t2 && matches(e.match_,t2))) )
	    return &e;
    return nullptr;
}

// The reference points into records_ and holds until the next record is added. Callers that run
// other code in between keep the index instead.
uiScriptedInteraction::Record& uiScriptedInteraction::addRecord(
		const char* kind, const char* caption, const char* text )
{
    Record r;
    r.kind_ = kind;
    r.caption_ = caption;
    r.text_ = text;
    records_.push_back( r );
    return records_.back();
}

void uiScriptedInteraction::flagUnexpected( Record& r )
{
    // The mark is set even without a handler, since unexpected() and allMet() depend on it. A
    // dialog with caption "Export" and title "Choose" is reported as: dialog 'Export': Choose.
    r.unexpected_ = true;
    if ( failhandler_ )
    {
	BufferString what( r.kind_, " '" );
	what.add( r.caption_.isEmpty() ? r.text_ : r.caption_ ).add( "'" );
	if ( !r.caption_.isEmpty() && !r.text_.isEmpty() )
	    what.add( ": " ).add( r.text_ );
	failhandler_( what.buf() );
    }
}

// The kind strings in this and the following methods must equal those passed to findExpect(),
// which compares them exactly; an entry with another kind would never be used.
void uiScriptedInteraction::onDialog( const char* m, DlgHandler h )
{ Expect e; e.kind_ = "dialog"; e.match_ = m; e.dlg_ = h; expects_.push_back(e); }

void uiScriptedInteraction::onMainWin( const char* m, WinHandler h )
{ Expect e; e.kind_ = "mainwin"; e.match_ = m; e.win_ = h; expects_.push_back(e); }

void uiScriptedInteraction::answer( int ans, const char* m )
{ Expect e; e.kind_ = "question"; e.match_ = m; e.ans_ = ans; expects_.push_back(e); }

void uiScriptedInteraction::queueFile( const char* path, const char* m )
{ Expect e; e.kind_ = "file"; e.match_ = m; e.path_ = path; expects_.push_back(e); }

void uiScriptedInteraction::queueFileCancel( const char* m )
{ Expect e; e.kind_ = "file"; e.match_ = m; e.cancel_ = true; expects_.push_back(e); }

void uiScriptedInteraction::queueObjects( const TypeSet<MultiID>& k, const char* m )
{ Expect e; e.kind_ = "objsel"; e.match_ = m; e.keys_ = k; expects_.push_back(e); }

void uiScriptedInteraction::queueObjectNames( const BufferStringSet& n, const char* m )
{ Expect e; e.kind_ = "objsel"; e.match_ = m; e.names_ = n; expects_.push_back(e); }

void uiScriptedInteraction::queueColor( const OD::Color& c )
{ Expect e; e.kind_ = "color"; e.col_ = c; expects_.push_back(e); }

// The item text travels in path_, where popupMenu() reads it and unusedExpectations() finds a name
// for the entry.
void uiScriptedInteraction::queueMenuChoice( const char* txt )
{ Expect e; e.kind_ = "menu"; e.path_ = txt; expects_.push_back(e); }

void uiScriptedInteraction::cancelTaskAfter( od_int64 n, const char* m )
{ Expect e; e.kind_ = "task"; e.match_ = m; e.nrdone_ = n; expects_.push_back(e); }

// Stored as an absolute task number: after 3 tasks, cancelTaskNr(2) stores 5. Values below 1 are
// ignored.
void uiScriptedInteraction::cancelTaskNr( int n )
{ if ( n > 0 ) canceltasknrs_.push_back( tasknr_ + n ); }

int uiScriptedInteraction::nrRecords( const char* kind ) const
{
    int nr = 0;
    for ( const auto& r : records_ )
	if ( r.kind_ == kind ) nr++;
    return nr;
}

const uiScriptedInteraction::Record* uiScriptedInteraction::findRecord(
			const char* kind, const char* m ) const
{
    const BufferString match( m );
    for ( const auto& r : records_ )
	if ( r.kind_ == kind
	  && (matches(match,r.text_) || matches(match,r.caption_)) )
	    return &r;
    return nullptr;
}

std::vector<uiScriptedInteraction::Record>
uiScriptedInteraction::unexpected() const
{
    // The records are copied, so the result stays valid when more are added or clear() is called.
    std::vector<Record> res;
    for ( const auto& r : records_ )
	if ( r.unexpected_ ) res.push_back( r );
    return res;
}

BufferStringSet uiScriptedInteraction::unusedExpectations() const
{
    BufferStringSet res;
    for ( const auto& e : expects_ )
	if ( !e.used_ )
	    res.add( BufferString(e.kind_," '",e.match_.isEmpty()
			? e.path_ : e.match_).add("'") );
    return res;
}

bool uiScriptedInteraction::allMet( BufferString* why ) const
{
    const auto unexp = unexpected();
    const BufferStringSet unused = unusedExpectations();
    if ( why )
    {
	// Emptied first, so that it is blank when everything was met.
	why->setEmpty();
	for ( const auto& r : unexp )
	    why->add( "unexpected " ).add( r.kind_ ).add( " '" )
		.add( r.caption_ ).add( "' " ).add( r.text_ ).add( "\n" );
	for ( const auto& u : unused )
	    why->add( "unused " ).add( u ).add( "\n" );
    }
    return unexp.empty() && unused.isEmpty();
}

void uiScriptedInteraction::clear()
{
    // The task counter and the failure handler are kept, so a later cancelTaskNr() still counts on
    // from the tasks already run.
    expects_.clear();
    records_.clear();
    canceltasknrs_.clear();
}

int uiScriptedInteraction::runModal( uiMainWin& win )
{
    auto* dlg = dynamic_cast<uiDialog*>( &win );
    Record& rec = addRecord( dlg ? "dialog" : "mainwin",
			     win.caption().getFullString(),
			     dlg ? dlg->titleText().getFullString() : "" );
    // Taken before any handler runs: a dialog opened by the handler adds records, which can move
    // the vector and leave rec dangling.
    const size_t recidx = records_.size() - 1;
    if ( !dlg )
    {
	Expect* e = findExpect( "mainwin", win.caption().getFullString(),
				win.name().buf() );
	if ( !e )
	{
	    flagUnexpected( rec );
	    win.closeWith( 0 );
	    return 0;
	}
	// Marked before the handler runs, so that a window opened inside it takes the next entry. The
	// handler is copied because it may queue entries itself, which can move expects_ and
	// invalidate e.
	e->used_ = true;
	WinHandler h = e->win_;
	if ( h ) h( win );
	// A window that the handler left open is closed here, as no user will do it. A negative result
	// is returned as 0.
	if ( !win.isHidden() ) win.closeWith( 0 );
	return win.result_ > 0 ? win.result_ : 0;
    }

    // Object choices are tried before the general dialog entries. The entry is used up only if the
    // dialog takes the choice; if not, it stays for a later dialog and the search goes on below.
    Expect* e = findExpect( "objsel", win.caption().getFullString(),
			    win.name().buf() );
    if ( e && dlg->applyScriptedChoice(e->keys_,e->names_) )
    {
	e->used_ = true;
	dlg->pressOK();
	// An OK that was refused would leave the dialog open, so it ends as Cancel.
	if ( dlg->uiResult() != 1 ) dlg->closeWith( 0 );
	records_[recidx].answer_ = dlg->uiResult()==1 ? "OK" : "Cancel";
	return dlg->uiResult();
    }
    e = findExpect( "dialog", win.caption().getFullString(), win.name().buf() );
    if ( !e )
    {
	flagUnexpected( rec );
	dlg->closeWith( 0 );
	records_[recidx].answer_ = "Cancel";
	return 0;
    }
    // As for windows: mark first, copy the handler, and do not touch e after the call.
    e->used_ = true;
    DlgHandler h = e->dlg_;
    if ( h ) h( *dlg );
    if ( dlg->uiResult() < 0 )
	dlg->closeWith( 0 );	// left open: as Cancel
    records_[recidx].answer_ = dlg->uiResult()==1 ? "OK" : "Cancel";
    return dlg->uiResult();
}

void uiScriptedInteraction::close( uiDialog& dlg, bool accept )
{
    Record& rec = addRecord( "close", dlg.caption().getFullString(),
			     accept ? "OK" : "Cancel" );
    rec.answer_ = accept ? "OK" : "Cancel";
    if ( accept )
    {
	// A refused OK leaves the dialog open for another try. Only when nrRefusedOK() has reached
	// maxrefused_, 5 by default, is it cancelled.
	if ( !dlg.pressOK() && dlg.nrRefusedOK() >= maxrefused_ )
	    dlg.pressCancel();
    }
    else
	dlg.pressCancel();
}

void uiScriptedInteraction::showMessage( MsgType t, const uiString& txt,
		const uiString& e1, const uiString& e2, const uiString& det )
{
    // ErrorWithDetails shares the kind "error" with Error, so nrRecords("error") counts both. A
    // message needs no answer, so the script is not consulted and nothing is flagged.
    const char* kind = t==Warning ? "warning" : (t==Info ? "message" : "error");
    Record& r = addRecord( kind, "", txt.getFullString() );
    if ( !e1.isEmpty() ) r.extras_.add( e1.getFullString() );
    if ( !e2.isEmpty() ) r.extras_.add( e2.getFullString() );
    if ( !det.isEmpty() ) r.extras_.add( det.getFullString() );
}

int uiScriptedInteraction::ask( AskType t, const uiString& txt,
		const uiString& yes, const uiString& no,
		const uiString& cncl, bool withcancel )
{
    // Indexed by the AskType value, so the order must follow the enum. The name is also a match
    // text: answer(0,"askSave") fits a save question whatever its wording.
    static const char* kinds[] = { "question", "askOverwrite", "askContinue",
				   "askSave", "askGoOn" };
    Record& r = addRecord( "question", kinds[int(t)], txt.getFullString() );
    const size_t recidx = records_.size() - 1;
    if ( !yes.isEmpty() ) r.extras_.add( yes.getFullString() );
    if ( !no.isEmpty() ) r.extras_.add( no.getFullString() );
    if ( withcancel && !cncl.isEmpty() ) r.extras_.add( cncl.getFullString() );
    Expect* e = findExpect( "question", txt.getFullString(), kinds[int(t)] );
    int ans;
    if ( !e )
    {
	// "No", or Cancel where a Cancel is offered.
	ans = t==AskSave && withcancel ? -1 : 0;
	flagUnexpected( records_[recidx] );
    }
    else
    {
	e->used_ = true;
	ans = e->ans_;
	// Callers that offer no Cancel must not get -1, so a scripted cancel becomes "no" there.
	if ( ans < 0 && !withcancel ) ans = 0;
    }
    records_[recidx].answer_ = BufferString( "", ans );
    return ans;
}

bool uiScriptedInteraction::runFileDialog( uiFileDialog& fd )
{
    Record& r = addRecord( "file", fd.caption().getFullString(),
			   fd.startName().buf() );
    r.extras_.add( BufferString("filter=",fd.filter()) );
    r.extras_.add( BufferString("dir=",fd.directory()) );
    r.extras_.add( BufferString("mode=",int(fd.mode())) );
    r.extras_.add( BufferString("forread=",fd.forRead() ? "yes" : "no") );
    r.extras_.add( BufferString("ext=",fd.defaultExtension()) );
    const size_t recidx = records_.size() - 1;
    // The filter is the second text to match, so an entry can aim at a file type instead of a
    // caption.
    Expect* e = findExpect( "file", fd.caption().getFullString(),
			    fd.filter().buf() );
    if ( !e )
    {
	flagUnexpected( records_[recidx] );
	records_[recidx].answer_ = "Cancel";
	return false;
    }
    e->used_ = true;
    if ( e->cancel_ )
    {
	records_[recidx].answer_ = "Cancel";
	return false;
    }
    BufferStringSet chosen;
    chosen.add( e->path_ );
    fd.setChosen( chosen );
    records_[recidx].answer_ = e->path_;
    return true;
}

bool uiScriptedInteraction::selectColor( OD::Color& c, const uiString& capt )
{
    Record& r = addRecord( "color", capt.getFullString(), c.toString() );
    const size_t recidx = records_.size() - 1;
    Expect* e = findExpect( "color", capt.getFullString() );
    if ( !e )
    {
	flagUnexpected( r );
	return false;
    }
    e->used_ = true;
    // The caller's colour changes only here; when the call returns false it is still what it was.
    c = e->col_;
    records_[recidx].answer_ = c.toString();
    return true;
}

int uiScriptedInteraction::popupMenu( uiMenu& m )
{
    Record& r = addRecord( "menu", m.text().getFullString(), "" );
    r.extras_ = m.actionTexts();
    const size_t recidx = records_.size() - 1;
    // Menu entries carry no match text, so they are used strictly in the order in which they were
    // queued.
    Expect* e = findExpect( "menu", nullptr );
    if ( !e )
    {
	flagUnexpected( r );
	return -1;
    }
    e->used_ = true;
    records_[recidx].answer_ = e->path_;
    uiAction* a = m.findAction( uiActionSeparString(e->path_) );
    if ( !a )
    {
	// The entry stays used although the item is absent, so the failure shows up through the
	// flagged record, which makes allMet() false.
	records_[recidx].unexpected_ = true;
	if ( failhandler_ )
	    failhandler_( BufferString("menu item '",e->path_,"' absent") );
	return -1;
    }
    return a->getID();
}

namespace
{
// Stands between a task and its own observer during one run. Each report is passed on first, then
// the task is told to stop once n_ is reached: with n_ 100 and reports at 60 and 120, the stop
// comes at 120. A negative n_ never stops it.
class StopAfter : public TaskObserver
{
public:
    StopAfter( od_int64 n, TaskObserver* prev ) : n_(n), prev_(prev) {}
    void progressed( Task& t, od_int64 nrdone ) override
    {
	if ( prev_ ) prev_->progressed( t, nrdone );
	if ( n_ >= 0 && nrdone >= n_ ) t.controlWork( Task::Stop );
    }
    od_int64 n_;
    TaskObserver* prev_;
};
}

bool uiScriptedInteraction::runTask( uiTaskRunner& tr, Task& t )
{
    // Counted before the check below, so a task cancelled before its start has a number as well.
    tasknr_++;
    addRecord( "task", tr.caption().getFullString(), t.name().buf() );
    const size_t recidx = records_.size() - 1;
    for ( size_t i=0; i<canceltasknrs_.size(); i++ )
	if ( canceltasknrs_[i] == tasknr_ )
	{
	    canceltasknrs_.erase( canceltasknrs_.begin()+i );
	    records_[recidx].answer_ = "cancelled before start";
	    tr.setCancelled( true );
	    return false;
	}
    Expect* e = findExpect( "task", tr.caption().getFullString(),
			    t.name().buf() );
    od_int64 stopat = -1;
    // A task without an entry simply runs and is not flagged, unlike a question without an answer.
    if ( e ) { e->used_ = true; stopat = e->nrdone_; }
    TaskObserver* old = t.observer();
    StopAfter obs( stopat, old );
    t.setObserver( &obs );
    // A limit of 0 asks for the stop before execute(), without waiting for a first report.
    if ( stopat == 0 ) t.controlWork( Task::Stop );
    const bool res = t.execute();
    // obs lives on the stack, so the task must have its old observer back before this function
    // returns.
    t.setObserver( old );
    // Read from the task itself, so a stop that came from elsewhere counts too. A cancelled run
    // returns false even if execute() gave true.
    const bool cancelled = t.getState() == Task::Stop;
    tr.setCancelled( cancelled );
    records_[recidx].answer_ = cancelled ? "cancelled" : (res ? "done" : "failed");
    records_[recidx].extras_.add( BufferString("nrdone=",t.nrDone()) );
    return res && !cancelled;
}

void uiScriptedInteraction::openUrl( const char* url )
{ addRecord( "url", "", url ); }

void uiScriptedInteraction::showHelp( const char* prov, const char* page,
				      const char* url )
{
    Record& r = addRecord( "help", prov, page );
    r.extras_.add( url );
}

void uiScriptedInteraction::note( const char* kind, const char* text )
{ addRecord( kind, "", text ); }
