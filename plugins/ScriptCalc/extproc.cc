/*
 * Runs an external script as an attribute. setFile starts it once with -g and parses its JSON
 * answer into params_, which the getters and setters then work on. To compute, a caller takes a
 * process from getIdleInst, fills it with setInput, calls compute, reads getOutput and returns it
 * through setInstIdle or discardInst. A process receives parameters and survey numbers only when
 * it starts, so these must be set before the first getIdleInst. idlelock_ guards the process lists
 * and msglock_ the messages, since several threads may compute together.
 */
#include "extproc.h"

#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "json.h"
#include "procinst.h"
#include "scriptprotocol.h"
#include "survinfo.h"
#include "threadlock.h"
#include "typeset.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>

namespace
{

// These keys have getters of their own; any other key in a description counts as an extra
// parameter. The null ends the search in isReservedKey.
const char* sReservedKeys[] = { "Input", "Inputs", "Output", "ZSampMargin",
	"StepOut", "Select", "Par_0", "Par_1", "Par_2", "Par_3", "Par_4",
	"Par_5", "Help", "Parallel", nullptr };

// A timeout of 0 means not set from code. All three values are shared by every ExtProc in the
// host.
std::atomic<int> sQueryTimeout( 0 );
std::atomic<int> sTraceTimeout( 0 );
std::atomic<int> sTotalStarted( 0 );

// What runs is visible in the log, once per command line and host run
bool firstRun( const BufferString& cmdline )
{
    static std::mutex lock;
    static std::set<std::string> seen;
    std::lock_guard<std::mutex> guard( lock );
    // Bounds the memory of the set; after clearing it, a command line seen before can be logged
    // again.
    if ( seen.size() > 1000 )
	seen.clear();
    return seen.insert( cmdline.stdStr() ).second;
}
// Both defaults are in seconds.
constexpr int cDefQueryTimeout = 30;
constexpr int cDefTraceTimeout = 300;

// A positive value set from code wins, then a positive number in the environment, then the
// default. An environment value of 0, below 0 or not a number is passed over.
int timeoutSetting( int set, const char* envkey, int def )
{
    if ( set > 0 )
	return set;
    const BufferString env = GetEnvVar( envkey );
    if ( !env.isEmpty() && env.isNumber(true) )
    {
	const int val = env.toInt();
	if ( val > 0 )
	    return val;
    }
    return def;
}

// Readers of a description that may hold anything: a member of the wrong
// kind reads as missing, never as an exception.

const json::Element* member( const json::Element& obj, const char* key )
{
    // Testing the kind first makes a lookup in an array, text or number come out as missing. The
    // returned pointer leads into obj itself, so it must not be kept after that member is removed
    // or obj is gone.
    if ( obj.mValueType != json::ObjectVal || !key )
	return nullptr;
    const auto it = obj.mMembers.find( json::String(key) );
    return it == obj.mMembers.end() ? nullptr : &it->second;
}

// Lets lookups be chained without a test in between: a missing outer member gives null for the
// inner one as well.
const json::Element* member( const json::Element* obj, const char* key )
{ return obj ? member( *obj, key ) : nullptr; }

// val is left alone on failure, here and in getFloat and getBool, so callers put their default in
// it beforehand.
bool getInt( const json::Element* el, int& val )
{
    if ( !el || !el->IsNumeric() ) return false;
    val = el->mIntValue;
    return true;
}

bool getFloat( const json::Element* el, float& val )
{
    if ( !el || !el->IsNumeric() ) return false;
    val = el->mFloatValue;
    return true;
}

bool getBool( const json::Element* el, bool& val )
{
    if ( !el || el->mValueType != json::BoolVal ) return false;
    val = el->mBoolValue;
    return true;
}

BufferString getText( const json::Element* el )
{
    return el && el->mValueType == json::StringVal ? el->mStringValue
						    : BufferString();
}

const json::ElementList* getArray( const json::Element* el )
{
    return el && el->mValueType == json::ArrayVal ? &el->mElements : nullptr;
}

// Both numbers are read before either is stored, so [3,"x"] leaves first and second as they were.
// Elements after the second are ignored.
bool getPair( const json::Element* el, int& first, int& second )
{
    const json::ElementList* arr = getArray( el );
    if ( !arr || arr->size() < 2 )
	return false;
    int v0, v1;
    if ( !getInt(&(*arr)[0],v0) || !getInt(&(*arr)[1],v1) )
	return false;
    first = v0; second = v1;
    return true;
}

// Makes the array form that getPair reads back.
json::Element intPair( int first, int second )
{
    json::Element arr = json::Element::makeArray();
    arr.mElements.push_back( json::Element::makeInt(first) );
    arr.mElements.push_back( json::Element::makeInt(second) );
    return arr;
}

BufferString parKey( int idx )
{ return BufferString( "Par_", idx ); }

} // namespace


class ExtProcImpl
{
public:
			ExtProcImpl()	{ failed_ = false; }
			~ExtProcImpl();

    void		setFile(const char* exfile,const char* interp);
    bool		getParam();
    bool		startInst(ProcInst&);
    ScriptProtocol::StringList argsFor(const ScriptProtocol::StringList&) const;

    void		addMsg(const char*);
    void		addMsgs(const uiRetVal&);
    uiRetVal		msgs() const;
    bool		isOK() const;
    void		fillExtraKeys();
    const json::Element* par( const char* key ) const
			{ return member( params_, key ); }

    // Set at the end of setFile; tells that the description was loaded without error messages.
    bool		loadok_ = false;
    // Set by any thread whose process fails to start, resize or compute, and by cancel.
    std::atomic<bool>	failed_;
    SeisInfoBlock	seisinfo_;
    BufferString	exfile_;
    // The setting as given by the caller; interp_ holds what it resolves to.
    BufferString	interpsetting_;
    BufferString	interp_;
    json::Element	params_;
    BufferStringSet	extrakeys_;
    // Processes that run and wait for a trace. A process is in idle_, in busy_ or, while being
    // started, resized or deleted, in neither.
    ObjectSet<ProcInst>	idle_;
    ObjectSet<ProcInst>	busy_;
    // Once set it is not cleared again, so a cancelled object hands out no more processes.
    std::atomic<bool>	cancelled_ = false;
    mutable Threads::Mutex idlelock_;
    uiRetVal		msgs_;
    mutable Threads::Mutex msglock_;
    std::atomic<int>	nrstarted_{0};
    // Keeps a script that fails on many threads from filling the messages with the same failure.
    std::atomic<bool>	failreported_ = false;

    void		reportFailure(const ProcInst&);
};


void ExtProcImpl::reportFailure( const ProcInst& proc )
{
    failed_ = true;
    // The text is tested first, so a failure without text does not use up the single report. The
    // exchange lets just one of several failing threads through.
    if ( proc.failure().isEmpty() || failreported_.exchange(true) )
	return;
    addMsg( BufferString("ExtProc - external attribute ",exfile_.buf(),
			 " ",proc.failure().buf()) );
}


ExtProcImpl::~ExtProcImpl()
{
    // Takes one process at a time under the lock and deletes it outside. Those in busy_ are not
    // deleted here, so callers must return them before the object goes.
    for ( ;; )
    {
	ProcInst* proc = nullptr;
	{
	    Threads::MutexLocker lock( idlelock_ );
	    if ( idle_.isEmpty() )
		break;
	    proc = idle_.removeSingle( idle_.size()-1 );
	}
	delete proc;
    }
}


// Writes to the log as well as the list, unlike addMsgs.
void ExtProcImpl::addMsg( const char* msg )
{
    ErrMsg( msg );
    Threads::MutexLocker lock( msglock_ );
    msgs_.add( uiString(msg) );
}


void ExtProcImpl::addMsgs( const uiRetVal& ret )
{
    Threads::MutexLocker lock( msglock_ );
    msgs_.add( ret );	// already in the host log
}


// The copy is made while the lock is still held, so the caller can read it while other threads add
// messages.
uiRetVal ExtProcImpl::msgs() const
{
    Threads::MutexLocker lock( msglock_ );
    return msgs_;
}


bool ExtProcImpl::isOK() const
{
    return loadok_ && !failed_ && msgs().isOK();
}


// Builds the full command from interpreter, script and mode arguments, for both the -g query and
// the -c computing run.
ScriptProtocol::StringList ExtProcImpl::argsFor(
			const ScriptProtocol::StringList& modeargs ) const
{
    const ScriptProtocol::Invocation inv =
		ScriptProtocol::makeInvocation( interp_, exfile_, modeargs );
    // Descriptions name their scripts: what runs is shown
    if ( firstRun(inv.cmdline_) )
	UsrMsg( BufferString("ExtProc - running: ",inv.cmdline_) );
    return inv.argv_;
}


void ExtProcImpl::setFile( const char* exfile, const char* interp )
{
    exfile_ = exfile;
    {
	// Old messages have to go first, because the result at the end is judged by whether there are
	// any.
	Threads::MutexLocker lock( msglock_ );
	msgs_.setEmpty();
    }
    loadok_ = false;
    failed_ = false;
    failreported_ = false;
    params_ = json::Element();
    extrakeys_.setEmpty();

    if ( !File::isFile(exfile_.buf()) )
	addMsg( "ExtProcImpl::setFile - external attribute is not a valid file" );
    else
    {
	interpsetting_ = interp;
	interp_ = ExtProc::interpreterOf( interp );

	// Checked before getParam so that a bad setting is reported as such and not as a run error.
	if ( !File::isExecutable(interp_.buf()) )
	    addMsg( "ExtProcImpl::setFile - interpreter setting is not a "
		    "valid executable file" );
	else if ( getParam() )
	    fillExtraKeys();
    }
    // Judged by the messages and not by the result of getParam, so an error message from a run
    // that did answer also blocks the loading.
    loadok_ = msgs().isOK();
}


// Has to run again whenever params_ is replaced, as the list is not derived on the fly.
void ExtProcImpl::fillExtraKeys()
{
    extrakeys_.setEmpty();
    if ( params_.mValueType != json::ObjectVal )
	return;
    for ( const auto& mem : params_.mMembers )
	if ( !ExtProc::isReservedKey(mem.first.buf()) )
	    extrakeys_.add( mem.first );
}


bool ExtProcImpl::getParam()
{
    if ( exfile_.isEmpty() )
    {
	addMsg( "ExtProcImpl::getParam - no external attribute file provided" );
	return false;
    }

    using Clock = std::chrono::steady_clock;
    const int timeoutsec = ExtProc::queryTimeout();
    // One deadline covers both reading the answer and waiting for the exit.
    const auto deadline = Clock::now() + std::chrono::seconds( timeoutsec );

    ProcInst proc;
    if ( !proc.start(argsFor({"-g"})) )
    {
	addMsg( "ExtProcImpl::getParam - run error" );
	proc.finish();
	addMsgs( proc.messages() );
	return false;
    }
    proc.closeInput();	// a script that reads stdin is not left waiting

    bool ok = false;
    BufferString answer;
    bool timedout = false;
    if ( !proc.readAllStdOut(answer,timeoutsec*1000,timedout) )
    {
	proc.finish();
	if ( timedout )
	    addMsg( BufferString("ExtProcImpl::getParam - external attribute "
		    "did not answer within ",timeoutsec," s: ",exfile_) );
	else
	    addMsg( "ExtProcImpl::getParam - error reading the parameter "
		    "output of external attribute" );
	addMsgs( proc.messages() );
	return false;
    }

    // The end of the output comes a moment before the exit
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
					deadline - Clock::now() ).count();
    // With a limit of 30 s and an answer that ends after 29.2 s, 800 ms are left for the exit. A
    // deadline already passed gives 0 and not a negative wait.
    proc.waitForExit( left > 0 ? int(left) : 0 );
    // An exit code other than 0 rejects the run even if it printed a usable description.
    const int code = proc.finish();
    BufferString trimmed( answer );
    trimmed.trimBlanks();
    if ( code != 0 )
	addMsg( BufferString("ExtProcImpl::getParam - external attribute "
		"exited abnormally (",proc.exitText().buf(),"): ",exfile_) );
    else if ( trimmed.isEmpty() )
	addMsg( "ExtProcImpl::getParam - no JSON parameter string returned" );
    else
    {
	params_ = json::parseText( ScriptProtocol::percentDecode(trimmed) );
	// Valid JSON that is not an object, such as a list or a number, is refused too, since each
	// getter looks up members by key.
	if ( params_.mValueType != json::ObjectVal )
	{
	    // Back to an empty element, so that the getters find nothing and the setters do nothing.
	    params_ = json::Element();
	    addMsg( "ExtProcImpl::getParam - parameter output of external "
		    "attribute is not valid JSON" );
	    // The answer goes into the messages to show what the script printed, cut so that a very
	    // long one does not flood them.
	    if ( size_t(answer.size()) > ProcInst::cMaxLogCopy )
		answer.stdStr().resize( ProcInst::cMaxLogCopy );
	    addMsg( answer );
	}
	else
	    ok = true;
    }

    // Also done after success, so what the process had to say is kept.
    addMsgs( proc.messages() );
    return ok;
}


bool ExtProcImpl::startInst( ProcInst& proc )
{
    if ( exfile_.isEmpty() )
    {
	addMsg( "ExtProcImpl::startInst - no external attribute file provided" );
	return false;
    }
    // The parameters are frozen into the command line here; a setter called later does not reach a
    // process that is already running. Percent encoding keeps quotes and blanks of the JSON out of
    // the argument.
    const BufferString partxt = ScriptProtocol::percentEncode(
					json::toText(params_) );
    // A copy for this process, so the shared block stays as setSeisInfo left it.
    SeisInfoBlock info = seisinfo_;
    // The setting is in seconds, the process takes milliseconds.
    proc.setTimeout( ExtProc::traceTimeout()*1000 );
    if ( !proc.start(argsFor({"-c",partxt}),info) )
    {
	addMsg( "ExtProcImpl::startInst - run error" );
	reportFailure( proc );
	return false;
    }
    return true;
}


// ExtProc

ExtProc::ExtProc( const char* exfile, const char* interp )
    : impl_(new ExtProcImpl)
{
    // Runs the script right away and can block for as long as the query timeout; callers test isOK
    // afterwards.
    setFile( exfile, interp );
}


ExtProc::~ExtProc()
{
    delete impl_;
}


void ExtProc::setFile( const char* exfile, const char* interp )
{
    impl_->setFile( exfile, interp );
}


bool ExtProc::isOK() const		{ return impl_->isOK(); }
uiRetVal ExtProc::errMsg() const	{ return impl_->msgs(); }
BufferString ExtProc::getFile() const	{ return impl_->exfile_; }
BufferString ExtProc::getInterpStr() const { return impl_->interpsetting_; }
BufferString ExtProc::getInterpreter() const { return impl_->interp_; }

// These tests look only at whether the key is there, not at the kind of its value.
bool ExtProc::hasInput() const		{ return impl_->par("Input"); }
bool ExtProc::hasInputs() const		{ return impl_->par("Inputs"); }
bool ExtProc::hasOutput() const		{ return impl_->par("Output"); }
bool ExtProc::hasZMargin() const	{ return impl_->par("ZSampMargin"); }
bool ExtProc::hasStepOut() const	{ return impl_->par("StepOut"); }
bool ExtProc::hasSelect() const		{ return impl_->par("Select"); }
bool ExtProc::hasHelp() const		{ return impl_->par("Help"); }
bool ExtProc::hasParam( int idx ) const
{ return impl_->par( parKey(idx).buf() ); }


// Gives 1 when there is no list or an empty one, even for a script that names no input at all; use
// hasInput and hasInputs to tell these apart.
int ExtProc::numInput() const
{
    const json::ElementList* arr = getArray( impl_->par("Inputs") );
    return arr && !arr->empty() ? int( arr->size() ) : 1;
}


int ExtProc::numOutput() const
{
    const json::ElementList* arr = getArray( impl_->par("Output") );
    return arr && !arr->empty() ? int( arr->size() ) : 1;
}


BufferString ExtProc::inputName( int idx ) const
{
    // A list under Inputs goes before a single Input. With a single Input, idx is not looked at
    // and the one name is returned.
    if ( hasInputs() )
    {
	const json::ElementList* arr = getArray( impl_->par("Inputs") );
	return arr && idx >= 0 && idx < int(arr->size())
	     ? getText( &(*arr)[idx] ) : BufferString();
    }
    return getText( impl_->par("Input") );
}


BufferString ExtProc::outputName( int idx ) const
{
    const json::ElementList* arr = getArray( impl_->par("Output") );
    return arr && idx >= 0 && idx < int(arr->size())
	 ? getText( &(*arr)[idx] ) : BufferString();
}


BufferStringSet ExtProc::getInputNames() const
{
    BufferStringSet names;
    // Needed because numInput is never below 1 and would add a name for a script without input.
    if ( hasInput() || hasInputs() )
	for ( int idx=0; idx<numInput(); idx++ )
	    names.add( inputName(idx) );
    return names;
}


BufferStringSet ExtProc::getOutputNames() const
{
    BufferStringSet names;
    if ( hasOutput() )
	for ( int idx=0; idx<numOutput(); idx++ )
	    names.add( outputName(idx) );
    return names;
}


// A missing or malformed pair leaves the margin at 0,0.
Interval<int> ExtProc::zmargin() const
{
    Interval<int> res( 0, 0 );
    getPair( member(impl_->par("ZSampMargin"),"Value"), res.start, res.stop );
    return res;
}


Interval<int> ExtProc::z_minimum() const
{
    Interval<int> res( 0, 0 );
    getPair( member(impl_->par("ZSampMargin"),"Minimum"), res.start,
	     res.stop );
    return res;
}


bool ExtProc::zSymmetric() const
{
    bool res = false;
    getBool( member(impl_->par("ZSampMargin"),"Symmetric"), res );
    return res;
}


bool ExtProc::hideZMargin() const
{
    // Without the member there is nothing to show, so it counts as hidden; with it, the field is
    // shown unless Hidden is true.
    const json::Element* zm = impl_->par( "ZSampMargin" );
    if ( !zm )
	return true;
    bool res = false;
    getBool( member(zm,"Hidden"), res );
    return res;
}


BinID ExtProc::stepout() const
{
    BinID res;
    getPair( member(impl_->par("StepOut"),"Value"), res.inl(), res.crl() );
    return res;
}


BinID ExtProc::so_minimum() const
{
    BinID res;
    getPair( member(impl_->par("StepOut"),"Minimum"), res.inl(), res.crl() );
    return res;
}


bool ExtProc::so_same() const
{
    bool res = false;
    getBool( member(impl_->par("StepOut"),"Same"), res );
    return res;
}


bool ExtProc::hideStepOut() const
{
    const json::Element* so = impl_->par( "StepOut" );
    if ( !so )
	return true;
    bool res = false;
    getBool( member(so,"Hidden"), res );
    return res;
}


BufferString ExtProc::selectName() const
{ return getText( member(impl_->par("Select"),"Name") ); }


// Gives 0 without a list, where numInput and numOutput would give 1.
int ExtProc::numSelect() const
{
    const json::ElementList* arr =
		getArray( member(impl_->par("Select"),"Values") );
    return arr ? int( arr->size() ) : 0;
}


BufferString ExtProc::selectOpt( int idx ) const
{
    const json::ElementList* arr =
		getArray( member(impl_->par("Select"),"Values") );
    return arr && idx >= 0 && idx < int(arr->size())
	 ? getText( &(*arr)[idx] ) : BufferString();
}


// Falls back to 0, the index of the first option.
int ExtProc::selectValue() const
{
    int res = 0;
    getInt( member(impl_->par("Select"),"Selection"), res );
    return res;
}


BufferString ExtProc::paramName( int idx ) const
{ return getText( member(impl_->par(parKey(idx).buf()),"Name") ); }


// Undefined tells a missing or non-numeric value apart from a real 0.
float ExtProc::paramValue( int idx ) const
{
    float res = mUdf(float);
    getFloat( member(impl_->par(parKey(idx).buf()),"Value"), res );
    return res;
}


BufferString ExtProc::helpValue() const
{ return getText( impl_->par("Help") ); }


// A script runs in parallel unless its description says false.
bool ExtProc::doParallel() const
{
    bool res = true;
    getBool( impl_->par("Parallel"), res );
    return res;
}


bool ExtProc::hasNewParams() const	{ return !impl_->extrakeys_.isEmpty(); }
BufferStringSet ExtProc::paramKeys() const { return impl_->extrakeys_; }


BufferString ExtProc::getParamType( const char* key ) const
{ return getText( member(impl_->par(key),"Type") ); }


float ExtProc::getParamFValue( const char* key, const char* subkey ) const
{
    float res = mUdf(float);
    getFloat( member(impl_->par(key),subkey), res );
    return res;
}


BufferString ExtProc::getParamStrValue( const char* key,
					const char* subkey ) const
{ return getText( member(impl_->par(key),subkey) ); }


BufferStringSet ExtProc::getParamStrLstValue( const char* key,
					      const char* subkey ) const
{
    BufferStringSet res;
    const json::ElementList* arr = getArray( member(impl_->par(key),subkey) );
    if ( arr )
	for ( const auto& el : *arr )
	    res.add( getText(&el) );
    return res;
}


// Setters: only a loaded description is changed

void ExtProc::setZMargin( const Interval<int>& zm )
{
    // The whole member is replaced by one that holds only Value. Minimum, Symmetric and Hidden
    // read as missing from then on, so z_minimum gives 0,0: read them before calling this.
    json::Element& pars = impl_->params_;
    if ( pars.mValueType != json::ObjectVal )
	return;
    json::Element obj = json::Element::makeObject();
    obj.mMembers[json::String("Value")] = intPair( zm.start, zm.stop );
    pars.mMembers[json::String("ZSampMargin")] = obj;
}


void ExtProc::setStepOut( const BinID& so )
{
    // As in setZMargin, the other settings under StepOut are dropped.
    json::Element& pars = impl_->params_;
    if ( pars.mValueType != json::ObjectVal )
	return;
    json::Element obj = json::Element::makeObject();
    obj.mMembers[json::String("Value")] = intPair( so.inl(), so.crl() );
    pars.mMembers[json::String("StepOut")] = obj;
}


void ExtProc::setSelection( int sel )
{
    // Name and Values go with the old member, so numSelect gives 0 and selectName nothing
    // afterwards.
    json::Element& pars = impl_->params_;
    if ( pars.mValueType != json::ObjectVal )
	return;
    json::Element obj = json::Element::makeObject();
    obj.mMembers[json::String("Selection")] = json::Element::makeInt( sel );
    pars.mMembers[json::String("Select")] = obj;
}


// Adds the parameter if the description did not have it; an existing one loses its Name.
void ExtProc::setParam( int idx, float val )
{
    json::Element& pars = impl_->params_;
    if ( pars.mValueType != json::ObjectVal )
	return;
    json::Element obj = json::Element::makeObject();
    obj.mMembers[json::String("Value")] = json::Element::makeFloat( val );
    pars.mMembers[parKey(idx)] = obj;
}


void ExtProc::setParamFValue( const char* key, float val )
{
    if ( !key ) return;
    json::Element& pars = impl_->params_;
    if ( pars.mValueType != json::ObjectVal )
	return;
    const auto it = pars.mMembers.find( json::String(key) );
    // Unlike setParam this changes Value inside the existing member, so Type and other settings
    // stay. Keys that the script did not describe are ignored.
    if ( it == pars.mMembers.end() || it->second.mValueType != json::ObjectVal )
	return;
    it->second.mMembers[json::String("Value")] = json::Element::makeFloat(val);
}


void ExtProc::setParamStrValue( const char* key, const char* val )
{
    if ( !key ) return;
    json::Element& pars = impl_->params_;
    if ( pars.mValueType != json::ObjectVal )
	return;
    const auto it = pars.mMembers.find( json::String(key) );
    if ( it == pars.mMembers.end() || it->second.mValueType != json::ObjectVal )
	return;
    it->second.mMembers[json::String("Value")] =
				json::Element::makeString( val ? val : "" );
}


// Holds the extra parameters only, each with its full member; reserved ones such as StepOut are
// not in the text.
BufferString ExtProc::getParamsEncodedStr() const
{
    json::Element obj = json::Element::makeObject();
    for ( const auto& key : impl_->extrakeys_ )
    {
	const json::Element* mem = impl_->par( key.buf() );
	if ( mem )
	    obj.mMembers[key] = *mem;
    }
    return ScriptProtocol::percentEncode( json::toText(obj) );
}


bool ExtProc::setParamsEncodedStr( const BufferString& txt )
{
    const json::Element stored =
	json::parseText( ScriptProtocol::percentDecode(txt) );
    // False means that the text itself could not be read. Text that is fine but meets no loaded
    // description returns true and changes nothing.
    if ( stored.mValueType != json::ObjectVal )
	return false;

    json::Element& pars = impl_->params_;
    if ( pars.mValueType != json::ObjectVal )
	return true;
    // Only Value is taken over, and only where both sides have one; the rest stays as the script
    // describes it now. Stored values Gain 2 and Old 5 against a description with just Gain change
    // Gain and skip Old.
    for ( const auto& mem : stored.mMembers )
    {
	const json::Element* val = member( mem.second, "Value" );
	if ( !val )
	    continue;
	const auto it = pars.mMembers.find( mem.first );
	if ( it == pars.mMembers.end() || !member(it->second,"Value") )
	    continue;
	it->second.mMembers[json::String("Value")] = *val;
    }
    return true;
}


BufferString ExtProc::getParamsText() const
{ return json::toText( impl_->params_ ); }


void ExtProc::setSeisInfo( int ninl, int ncrl, float inldist, float crldist,
			   float zfactor, float dipfactor )
{
    SeisInfoBlock& si = impl_->seisinfo_;
    si.nrinl_ = ninl;
    si.nrcrl_ = ncrl;
    // A stepout area of 3 by 5 gives 15 traces.
    si.nrtraces_ = ninl * ncrl;
    // These counts come from the description, so setFile has to come before this call.
    si.nrinputs_ = numInput();
    si.nroutputs_ = numOutput();
    si.zstep_ = SI().zStep();
    si.inldist_ = inldist;
    si.crldist_ = crldist;
    si.zfactor_ = zfactor;
    si.dipfactor_ = dipfactor;
}


ProcInst* ExtProc::getIdleInst( int nrsamples )
{
    if ( impl_->cancelled_ )
	return nullptr;
    ProcInst* proc = nullptr;
    {
	Threads::MutexLocker lock( impl_->idlelock_ );
	// Takes the process that was returned last.
	if ( !impl_->idle_.isEmpty() )
	    proc = impl_->idle_.removeSingle( impl_->idle_.size()-1 );
    }

    if ( !proc )
    {
	proc = new (std::nothrow) ProcInst;
	if ( !proc )
	{
	    impl_->addMsg( "ExtProc::getIdleInst - error allocating new "
			   "ProcInst" );
	    impl_->failed_ = true;
	    return nullptr;
	}
	// Starting happens outside the lock, so other threads can go on taking and returning processes
	// meanwhile.
	if ( !impl_->startInst(*proc) )
	{
	    proc->finish();
	    impl_->addMsgs( proc->messages() );
	    impl_->failed_ = true;
	    delete proc;
	    return nullptr;
	}
	// Counted after a successful start only; a reused process does not count again.
	impl_->nrstarted_++;
	sTotalStarted++;
    }

    // Done for new and reused processes alike, since the previous trace may have had another
    // number of samples.
    if ( !proc->resize(nrsamples) )
    {
	impl_->failed_ = true;
	delete proc;
	return nullptr;
    }

    Threads::MutexLocker lock( impl_->idlelock_ );
    // The second test is needed because cancel may have run while this process was in neither list
    // and so could not be aborted. Under the same lock as the add to busy_, no cancel can slip in
    // between.
    if ( impl_->cancelled_ )
    {
	// Released before the delete so that ending the process does not hold up other threads.
	lock.unLock();
	delete proc;
	return nullptr;
    }
    impl_->busy_.add( proc );
    return proc;
}


void ExtProc::setInstIdle( ProcInst* proc )
{
    if ( !proc )
	return;
    Threads::MutexLocker lock( impl_->idlelock_ );
    impl_->busy_ -= proc;
    // cancel has already emptied idle_, so a process that comes back later is deleted here.
    if ( impl_->cancelled_ )
    {
	lock.unLock();
	delete proc;
	return;
    }
    impl_->idle_.add( proc );
}


// For a process that should not be used again, for instance after compute has failed.
void ExtProc::discardInst( ProcInst* proc )
{
    if ( !proc )
	return;
    {
	Threads::MutexLocker lock( impl_->idlelock_ );
	// Taken off the list before the delete, so cancel cannot call abort on a deleted process.
	impl_->busy_ -= proc;
    }
    delete proc;
}


void ExtProc::cancel()
{
    ObjectSet<ProcInst> idle;
    {
	Threads::MutexLocker lock( impl_->idlelock_ );
	// Set under the lock, so getIdleInst either sees it or has its process in busy_ in time for
	// the abort below.
	impl_->cancelled_ = true;
	impl_->failed_ = true;
	// Busy processes are aborted but not deleted, as another thread still holds the pointer; that
	// thread deletes them through setInstIdle or discardInst.
	for ( int idx=0; idx<impl_->busy_.size(); idx++ )
	    impl_->busy_[idx]->abort();
	// The pointers move to a local list so that the deleting can happen after the lock is
	// released.
	idle = impl_->idle_;
	impl_->idle_.erase();
    }
    for ( int idx=0; idx<idle.size(); idx++ )
	delete idle[idx];
}


bool ExtProc::isCancelled() const	{ return impl_->cancelled_; }


bool ExtProc::setInput( ProcInst* proc, int input, int trace, int sample,
			float val )
{
    return proc && proc->setInput( input, trace, sample, val );
}


bool ExtProc::compute( ProcInst* proc, int z0, int inl, int crl )
{
    if ( !proc )
	{ impl_->failed_ = true; return false; }
    if ( proc->compute(z0,inl,crl) )
	return true;
    // After a cancel the failure is the result of the abort, so it is not reported as a fault of
    // the script.
    if ( !impl_->cancelled_ )
	impl_->reportFailure( *proc );
    impl_->failed_ = true;
    return false;
}


// Undefined without a process, so a caller that failed to get one can still write its output.
float ExtProc::getOutput( ProcInst* proc, int output, int sample ) const
{
    return proc ? proc->getOutput( output, sample ) : mUdf(float);
}


int ExtProc::nrProcsStarted() const	{ return impl_->nrstarted_; }
int ExtProc::totalProcsStarted()	{ return sTotalStarted; }


int ExtProc::nrIdleProcs() const
{
    Threads::MutexLocker lock( impl_->idlelock_ );
    return impl_->idle_.size();
}


BufferString ExtProc::interpreterOf( const char* setting )
{
    BufferString interp( setting );
    interp.trimBlanks();
    // The length test keeps "%%" out, which holds no name. For "%MYPY%" the part between the
    // signs, MYPY, is looked up in the environment; other settings are returned trimmed.
    if ( interp.size() > 2 && interp.startsWith("%") && interp.endsWith("%") )
    {
	const std::string& txt = interp.stdStr();
	interp = GetEnvVar( txt.substr(1,txt.size()-2).c_str() );
	interp.trimBlanks();
    }
    return interp;
}


int ExtProc::queryTimeout()
{
    return timeoutSetting( sQueryTimeout, sKeyQueryTimeoutEnv(),
			   cDefQueryTimeout );
}


int ExtProc::traceTimeout()
{
    return timeoutSetting( sTraceTimeout, sKeyTraceTimeoutEnv(),
			   cDefTraceTimeout );
}


// Zero or less takes the setting back, and the environment or the default applies again. It works
// for all ExtProc objects, but only on processes started afterwards.
void ExtProc::setTraceTimeout( int sec )
{
    sTraceTimeout = sec > 0 ? sec : 0;
}


void ExtProc::setQueryTimeout( int sec )
{
    sQueryTimeout = sec > 0 ? sec : 0;
}


bool ExtProc::isReservedKey( const char* key )
{
    if ( !key ) return false;
    for ( int idx=0; sReservedKeys[idx]; idx++ )
	if ( BufferString(sReservedKeys[idx]) == key )
	    return true;
    return false;
}


void ExtProc::setParamsForTest( const json::Element& pars )
{
    impl_->params_ = pars.mValueType == json::ObjectVal ? pars
							: json::Element();
    // Follows params_, from which the keys are read. With the flags below this leaves the state of
    // a loaded script without running one.
    impl_->fillExtraKeys();
    {
	Threads::MutexLocker lock( impl_->msglock_ );
	impl_->msgs_.setEmpty();
    }
    impl_->failed_ = false;
    impl_->loadok_ = impl_->params_.mValueType == json::ObjectVal;
}


// Refers to the live description: later setter calls show through it, and it ends with this
// object.
const json::Element& ExtProc::params() const	{ return impl_->params_; }
