/*
 * Registers an attribute whose samples an external script computes, and runs that script for each
 * block of samples. A single lock-guarded ExtProc, dProc_, serves the descriptions: it decides
 * which parameters are enabled, how many inputs and outputs there are and which values pass the
 * check. A provider builds its own ExtProc from the same settings, pushes window, step-out and
 * parameters into it, and shares it with equal providers when the script may not run in parallel.
 * During a run getInputData collects trace pointers, which computeData copies into a process's
 * buffer before the exchange and the reading back.
 */
#include "scriptcalc.h"

#include "envvars.h"
#include "errmsg.h"
#include "extproc.h"
#include "file.h"
#include "filepath.h"
#include "procinst.h"
#include "pythonaccess.h"
#include "survinfo.h"
#include "attribcheck.h"
#include "attribfactory.h"

#ifdef ORV_HAVE_DAXHELP
# include "uidaxhelp.h"
#endif

#include <algorithm>
#include <sys/stat.h>
#include <map>
#include <mutex>
#include <new>
#include <set>

namespace Attrib
{

// Owns an ExtProc for one or more providers; the last shared_ptr to go deletes it. computelock_ is
// taken only when serial_ is set, which happens for a script that may not run in parallel.
struct ScriptCalc::Shared
{
    explicit		Shared( ExtProc* ext ) : ext_(ext)	{}
			~Shared()	{ delete ext_; }
    ExtProc*		ext_;
    std::mutex		computelock_;
    bool		serial_ = false;
};

BufferString ScriptCalc::exdir_;
ExtProc* ScriptCalc::dProc_ = nullptr;

namespace
{

std::mutex& dProcLock()
{ static std::mutex lock; return lock; }

// The description updates' script goes with the library
struct DProcKeeper
{
    ~DProcKeeper()	{ delete ScriptCalc::dProc_; ScriptCalc::dProc_ = nullptr; }
} dprockeeper;

// The live providers, for cancelAll
std::mutex& liveLock()
{ static std::mutex lock; return lock; }
// A constructor that returns early does not insert its provider, so the set holds only those with
// a usable ExtProc. Erasing an absent provider in the destructor is harmless.
std::set<ScriptCalc*>& live()
{ static std::set<ScriptCalc*> provs; return provs; }

// Scripts that may not run in parallel, by everything they are started with
std::mutex& serialLock()
{ static std::mutex lock; return lock; }
// The pointers are weak, so the table does not keep an ExtProc and its processes alive once the
// last provider using it has gone.
std::map<std::string,std::weak_ptr<ScriptCalc::Shared>>& serialScripts()
{
    static std::map<std::string,std::weak_ptr<ScriptCalc::Shared>> scripts;
    return scripts;
}

BufferString parKey( int idx )	{ return BufferString( "par", idx ); }

// An empty setting falls back on the parameter's default; a key the description does not have
// gives an empty string.
BufferString stringValue( const Desc& desc, const char* key )
{
    const ValParam* par = desc.getValParam( key );
    if ( !par )
	return BufferString();
    BufferString val = par->getStringValue();
    if ( val.isEmpty() )
	val = par->getDefaultStringValue();
    return val;
}

// What a failed load depends on: a load that failed is not repeated while
// the script and the interpreter stay as they were (a script that hangs in
// its query would cost its whole time-out on every update).
std::string fileStamp( const char* path )
{
    struct stat st;
    // A missing file has the stamp "-", so a script that appears later changes the stamp and is
    // loaded again.
    if ( !path || ::stat(path,&st) != 0 )
	return "-";
    // A file of 812 bytes modified at 1000 s and 5 ns gives "1000.5:812". The size also tells
    // apart two contents written within one clock tick, if their lengths differ.
    return std::to_string( st.st_mtim.tv_sec ) + "."
	 + std::to_string( st.st_mtim.tv_nsec ) + ":"
	 + std::to_string( st.st_size );
}

// Belongs to the last load into dProc_; read and written with dProcLock() held, like dProc_
// itself.
std::string& dProcStamp()
{ static std::string stamp; return stamp; }

std::string loadStamp( const ExtProc& ext )
{
    return fileStamp( ext.getFile().buf() ) + " "
	 + fileStamp( ext.getInterpreter().buf() );
}

bool isAbsoluteDir( const BufferString& dir )
{ return dir.startsWith("/") && File::isDirectory(dir.buf()); }

} // namespace


BufferString ScriptCalc::defaultInterpreter()
{
#ifdef ORV_HAVE_DAXHELP
    return uiDaxHelp::GetPythonInterpPath().fullPath();
#else
    FilePath env;
    // Without a Python environment the default is an empty string, and initClass stores it as
    // such.
    if ( !OD::PythA().GetPythonEnvPath(env) )
	return BufferString();
    return OD::PythonAccess::interpreterOf( env ).fullPath();
#endif
}


BufferString ScriptCalc::scriptPath( const char* setting )
{
    BufferString path( setting );
    // Only a leading placeholder is expanded: with exdir_ "/opt/s", "%OD_EX_DIR%\a\x.py" becomes
    // "/opt/s/a/x.py". Any other path keeps its backslashes, which are legal in file names here.
    if ( path.startsWith("%OD_EX_DIR%") )
    {
	path.replace( "%OD_EX_DIR%", exdir_.buf() );
	path.replace( '\\', '/' );	// stored on another system
    }
    return path;
}


// The sample window within the traces and at least as wide as the script's
// minimum; the step-out within the survey and at least the script's.
static bool checkScriptValues( const Desc& desc, uiString& err )
{
    if ( !Checks::gateInTrace(desc,ScriptCalc::zmarginStr(),true,err)
      || !Checks::stepoutInSurvey(desc,ScriptCalc::stepoutStr(),err) )
	return false;

    const BufferString exfile = ScriptCalc::scriptPath(
			stringValue(desc,ScriptCalc::exFileStr()).buf() );
    // Held to the end of the check, because updateDesc may delete and replace dProc_ from another
    // thread.
    std::lock_guard<std::mutex> lock( dProcLock() );
    ExtProc* ext = ScriptCalc::dProc_;
    // The script's own limits can be checked only while dProc_ describes this very script;
    // otherwise the general checks above are all that applies.
    if ( exfile.isEmpty() || !ext || ext->getFile() != exfile || !ext->isOK() )
	return true;
    const ValParam* zm = desc.getValParam( ScriptCalc::zmarginStr() );
    if ( ext->hasZMargin() && zm && zm->isEnabled() )
    {
	// None declared is [0,0]: a window away from the sample stays allowed
	const Interval<int> minzm = ext->z_minimum();
	// With a minimum of [-1,2] a window [-4,6] passes, while [0,6] fails on its start and [-4,1]
	// on its stop. An undefined end is not compared.
	const bool hasmin = minzm.start != 0 || minzm.stop != 0;
	if ( hasmin && (!zm->isUdf(0) && zm->getIntValue(0) > minzm.start)
	  || (hasmin && !zm->isUdf(1) && zm->getIntValue(1) < minzm.stop) )
	{
	    err = desc.badValueMsg( ScriptCalc::zmarginStr(),
		BufferString().add(zm->getIntValue(0)).add(",")
			      .add(zm->getIntValue(1)).buf(),
		BufferString("a start at most ",minzm.start," and a stop at"
			     " least ").add( minzm.stop )
		    .add( " (the script's minimum)" ).buf() );
	    return false;
	}
    }
    // A selection is one of the script's options.
    const ValParam* sel = desc.getValParam( ScriptCalc::selectStr() );
    if ( ext->hasSelect() && sel && sel->isEnabled() && !sel->isUdf()
      && ext->numSelect() > 0 )
    {
	// Options count from 0, so with three of them 0 to 2 pass and 3 is refused. The message lists
	// the option names as well as the range.
	const double v = sel->getDValue();
	if ( v < 0 || v >= ext->numSelect() )
	{
	    BufferStringSet opts;
	    for ( int idx=0; idx<ext->numSelect(); idx++ )
		opts.add( ext->selectOpt(idx) );
	    err = desc.badValueMsg( ScriptCalc::selectStr(),
		OD::numText(v).c_str(),
		BufferString("0 to ",ext->numSelect()-1," (")
		    .add( opts.cat(", ") ).add( ")" ).buf() );
	    return false;
	}
    }
    const ValParam* so = desc.getValParam( ScriptCalc::stepoutStr() );
    if ( ext->hasStepOut() && so && so->isEnabled() )
    {
	const BinID minso = ext->so_minimum();
	const int first = desc.is2D() ? 1 : 0;
	// Index 0 is the inline and 1 the crossline; 2D data has no inline step-out, so only the
	// crossline is checked there.
	for ( int idx=first; idx<2; idx++ )
	{
	    const int minv = idx ? minso.crl() : minso.inl();
	    if ( so->isUdf(idx) || mIsUdf(minv) || so->getIntValue(idx) >= minv )
		continue;
	    err = desc.badValueMsg( ScriptCalc::stepoutStr(),
		BufferString().add(so->getIntValue(idx))
			      .add(idx ? " (crossline)" : " (inline)").buf(),
		BufferString("at least ",minv," (the script's minimum)")
		    .buf() );
	    return false;
	}
    }
    return true;
}


void ScriptCalc::initClass()
{
    Desc* desc = new Desc( attribName(), updateDesc, nullptr );
    // This reference keeps the description alive during the set-up; it is given back at the end,
    // after the registration.
    desc->ref();

    StringParam* interp = new StringParam( interpFileStr() );
    interp->setDefaultValue( defaultInterpreter().buf() );
    desc->addParam( interp );
    desc->addParam( new StringParam(exFileStr()) );

    IntGateParam* zmargin = new IntGateParam( zmarginStr() );
    zmargin->setLimits( StepInterval<int>(-1000,1000,1) );
    zmargin->setDefaultValue( Interval<int>(-10,10) );
    desc->addParam( zmargin );

    BinIDParam* stepout = new BinIDParam( stepoutStr() );
    stepout->setDefaultValue( BinID(0,0) );
    desc->addParam( stepout );

    desc->addParam( new NumParam<int>(selectStr(),0) );
    // The count of six returns in updateDesc and in the constructor, which address par0 to par5 by
    // the same keys. A change has to be made in all of these loops.
    for ( int idx=0; idx<6; idx++ )
	desc->addParam( new NumParam<float>(parKey(idx).buf(),0.f) );
    desc->addParam( new StringParam(encodedParStr()) );

    desc->addInput( InputSpec("Input data",true) );
    desc->addOutputDataType( 7 );
    desc->setValueChecker( checkScriptValues );

    // OD_EX_DIR comes first if it names an existing absolute folder. Otherwise the platform's
    // script folder is taken, and an existing user plug-in folder overrides that. If none exists
    // the string stays empty and the placeholder expands to nothing.
    exdir_.setEmpty();
    const BufferString envexdir = GetEnvVar( "OD_EX_DIR" );
    if ( GetEnvVarYN("OD_EX_DIR") && isAbsoluteDir(envexdir) )
	exdir_ = envexdir;
    else
    {
	const FilePath scriptdir( GetScriptDir().buf(), "python", "orvpy" );
	// The platform's script root may already be the python folder
	const FilePath flatdir( GetScriptDir().buf(), "orvpy" );
	if ( File::isDirectory(scriptdir.fullPath().buf()) )
	    exdir_ = scriptdir.fullPath();
	else if ( File::isDirectory(flatdir.fullPath().buf()) )
	    exdir_ = flatdir.fullPath();

	const BufferString usrdir = GetEnvVar( "OD_USER_PLUGIN_DIR" );
	if ( GetEnvVarYN("OD_USER_PLUGIN_DIR") && usrdir.startsWith("/") )
	{
	    const FilePath usrexdir( usrdir.buf(), "bin", "python", "orvpy" );
	    if ( File::isDirectory(usrexdir.fullPath().buf()) )
		exdir_ = usrexdir.fullPath();
	}
    }

    PF().addDesc( desc, createInstance );
    desc->unRef();
}


void ScriptCalc::updateDesc( Desc& desc )
{
    BufferString interp = stringValue( desc, interpFileStr() );
    const BufferString exfile = scriptPath(
				stringValue(desc,exFileStr()).buf() );

    // Stays locked to the end, since everything below reads from dProc_ through ext.
    std::lock_guard<std::mutex> lock( dProcLock() );
    // A changed interpreter, or an earlier failure, is loaded again. No
    // script yet (a new description): nothing to ask.
    if ( !exfile.isEmpty() && ( !dProc_ || dProc_->getFile() != exfile
	 || dProc_->getInterpStr() != interp
	 || (!dProc_->isOK() && loadStamp(*dProc_) != dProcStamp()) ) )
    {
	delete dProc_;
	dProc_ = new (std::nothrow) ExtProc( exfile.buf(), interp.buf() );
	if ( !dProc_ )
	    return;
	// Taken straight after the load, so that a later update can tell whether the files have
	// changed since this outcome.
	dProcStamp() = loadStamp( *dProc_ );
    }
    // Without a script all script-dependent parameters are disabled, and the description has one
    // input and one output.
    const ExtProc* ext = exfile.isEmpty() ? nullptr : dProc_;

    desc.setParamEnabled( zmarginStr(), ext && ext->hasZMargin() );
    desc.setParamEnabled( stepoutStr(), ext && ext->hasStepOut() );
    desc.setParamEnabled( selectStr(), ext && ext->hasSelect() );
    for ( int idx=0; idx<6; idx++ )
	desc.setParamEnabled( parKey(idx).buf(), ext && ext->hasParam(idx) );
    desc.setParamEnabled( encodedParStr(), ext && ext->hasNewParams() );

    desc.setNrOutputs( 7, ext && ext->hasOutput() ? ext->numOutput() : 1 );

    const int nrinputs = ext ? ext->numInput() : 1;
    // The inputs are replaced only when their number changes; an update that leaves the count
    // alone keeps the present ones.
    if ( desc.nrInputs() != nrinputs )
    {
	desc.removeInputs();
	for ( int idx=0; idx<nrinputs; idx++ )
	    desc.addInput( InputSpec(BufferString("Input ",idx+1).buf(),true) );
    }
    desc.setLocality( ext && ext->hasStepOut() ? Desc::MultiTrace
					       : Desc::SingleTrace );
}


mAttribCreateInstance( ScriptCalc )


ScriptCalc::ScriptCalc( Desc& desc )
    : Provider(desc)
    , zmargin_(0,0)
    , stepout_(0,0)
{
    // A null entry is allowed: computeData sends zeros for such a trace.
    inputdata_.allowNull( true );
    if ( !isOK() )
	return;

    interp_ = stringValue( desc, interpFileStr() );
    exfile_ = scriptPath( stringValue(desc,exFileStr()).buf() );
    {
	std::lock_guard<std::mutex> lock( dProcLock() );
	// When the description's load of the same script and interpreter has failed and neither file
	// has changed, its message is reused. This avoids starting the script again and perhaps
	// waiting out its time-out once more.
	if ( dProc_ && !dProc_->isOK() && dProc_->getFile() == exfile_
	  && dProc_->getInterpStr() == interp_
	  && loadStamp(*dProc_) == dProcStamp() )
	{
	    isok_ = false;
	    errmsg_ = uiString( BufferString("ScriptCalc - external "
		    "attribute ",exfile_.buf()," cannot be used: ",
		    dProc_->errMsg().message().getFullString()) );
	    ErrMsg( errmsg_.getFullString() );
	    return;
	}
    }
    extproc_ = new (std::nothrow) ExtProc( exfile_.buf(), interp_.buf() );
    if ( !extproc_ )
    {
	ErrMsg( "ScriptCalc::ScriptCalc - error creating extrenal procedure" );
	return;
    }
    // From here shared_ owns the object and extproc_ is just a shortcut to it, so the early return
    // for an unusable script needs no clean-up.
    shared_ = std::make_shared<Shared>( extproc_ );
    ExtProc& ext = *extproc_;

    if ( ext.hasZMargin() )
    {
	const IntGateParam* par = static_cast<const IntGateParam*>(
					desc.getValParam(zmarginStr()) );
	Interval<int> zm = par->getValue();
	if ( mIsUdf(zm.start) || mIsUdf(zm.stop) )
	    zm = par->getDefaultValue();
	// The order must be put right before the clamping below: [4,-4] would otherwise collapse to
	// [0,0] instead of becoming [-4,4].
	if ( zm.start > zm.stop )
	    std::swap( zm.start, zm.stop );
	// The result block must hold every output sample: the window always
	// reaches the sample itself, and the script is told that window
	zmargin_.start = std::min( zm.start, 0 );
	// For example [3,8] becomes [0,8] and [-5,-2] becomes [-5,0]. As start <= 0 <= stop,
	// computeData can find output sample idx at idx - start.
	zmargin_.stop = std::max( zm.stop, 0 );
	ext.setZMargin( zmargin_ );
    }

    if ( ext.hasStepOut() )
    {
	const BinIDParam* par = static_cast<const BinIDParam*>(
					desc.getValParam(stepoutStr()) );
	BinID so = par->getValue();
	if ( mIsUdf(so.inl()) || mIsUdf(so.crl()) )
	    so = par->getDefaultValue();
	// The sign of a step-out has no meaning, and getTrcPos loops from minus to plus this value, so
	// a negative one would give no positions at all.
	so.inl() = std::abs( so.inl() );
	so.crl() = std::abs( so.crl() );
	if ( desc.is2D() )
	    so.inl() = 0;
	stepout_ = so;
	ext.setStepOut( stepout_ );
    }

    if ( ext.hasSelect() )
    {
	const ValParam* par = desc.getValParam( selectStr() );
	selection_ = par->isUdf() ? par->getDefaultIntValue()
				  : par->getIntValue();
	ext.setSelection( selection_ );
    }

    par_.setSize( 6, 0.f );
    for ( int idx=0; idx<6; idx++ )
    {
	// A parameter the script does not declare stays 0 in par_ and is not sent to it.
	if ( !ext.hasParam(idx) )
	    continue;
	const ValParam* par = desc.getValParam( parKey(idx).buf() );
	par_[idx] = par->isUdf() ? par->getDefaultfValue() : par->getFValue();
	ext.setParam( idx, par_[idx] );
    }

    if ( ext.hasNewParams() )
	ext.setParamsEncodedStr( stringValue(desc,encodedParStr()) );

    if ( !ext.isOK() )
    {
	// Nothing could be computed: the run fails now, naming the script,
	// instead of giving a data set without traces.
	isok_ = false;
	errmsg_ = uiString( BufferString("ScriptCalc - external attribute ",
		exfile_.buf()," cannot be used: ",
		ext.errMsg().message().getFullString()) );
	ErrMsg( errmsg_.getFullString() );
	return;
    }

    nrinputs_ = ext.numInput();
    nroutputs_ = ext.numOutput();
    getTrcPos();

    const int ninl = 2*stepout_.inl() + 1;
    const int ncrl = 2*stepout_.crl() + 1;
    const float inld = inldist()*SI().inlStep();
    const float crld = crldist()*SI().crlStep();
    ext.setSeisInfo( ninl, ncrl, inld, crld, zFactor(), dipFactor() );
    if ( !ext.doParallel() && ext.isOK() )
    {
	// The key holds everything that shapes the script's results: file, interpreter, parameter text
	// and the values given to setSeisInfo. It must be built after the setters above, or providers
	// with different settings would share one ExtProc. A new setting that reaches the script
	// belongs in it too.
	BufferString key( exfile_, "\n", interp_, "\n" );
	key.add( ext.getParamsText() ).add( "\n" ).add( ninl ).add( " " )
	   .add( ncrl ).add( " " ).add( inld ).add( " " ).add( crld )
	   .add( " " ).add( zFactor() ).add( " " ).add( dipFactor() );
	std::lock_guard<std::mutex> lock( serialLock() );
	auto& scripts = serialScripts();
	for ( auto it=scripts.begin(); it!=scripts.end(); )
	    it = it->second.expired() ? scripts.erase( it ) : std::next( it );
	// For a new key operator[] makes an empty entry, whose lock() gives null; the else branch then
	// fills it.
	std::shared_ptr<Shared> other = scripts[key.stdStr()].lock();
	if ( other )
	{
	    // This deletes the ExtProc made above, and the reference ext with it. Code from here on
	    // must go through extproc_.
	    shared_ = other;	// ours goes
	    extproc_ = other->ext_;
	}
	else
	{
	    shared_->serial_ = true;
	    scripts[key.stdStr()] = shared_;
	}
    }

    std::lock_guard<std::mutex> lock( liveLock() );
    live().insert( this );
}


ScriptCalc::~ScriptCalc()
{
    {
	// Leaving the set comes before the release of the ExtProc, so cancelAll, which holds the same
	// lock, cannot reach a provider whose object is gone.
	std::lock_guard<std::mutex> lock( liveLock() );
	live().erase( this );
    }
    shared_.reset();
    extproc_ = nullptr;
}


void ScriptCalc::cancelAll()
{
    std::lock_guard<std::mutex> lock( liveLock() );
    for ( ScriptCalc* prov : live() )
	if ( prov->extproc_ )
	    prov->extproc_->cancel();
}


void ScriptCalc::stopComputation()
{
    if ( extproc_ )
	extproc_->cancel();
}


uiString ScriptCalc::fatalError() const
{
    // A cancelled run is not reported as an error, even if the ExtProc is no longer OK.
    if ( !extproc_ || extproc_->isOK() || extproc_->isCancelled() )
	return uiString();
    return extproc_->errMsg().message();
}


bool ScriptCalc::allowParallelComputation() const
{
    return !extproc_ || extproc_->doParallel();
}


void ScriptCalc::getCompNames( BufferStringSet& nms ) const
{
    if ( extproc_ && extproc_->hasOutput() )
    {
	nms.setEmpty();
	for ( int idx=0; idx<extproc_->numOutput(); idx++ )
	    nms.add( extproc_->outputName(idx) );
    }
    else
	Provider::getCompNames( nms );
}


const BinID* ScriptCalc::desStepout( int, int ) const
{
    // Null tells the caller that no neighbouring traces are wanted.
    return stepout_ == BinID(0,0) ? nullptr : &stepout_;
}


const Interval<int>* ScriptCalc::desZSampMargin( int, int ) const
{
    return zmargin_.start == 0 && zmargin_.stop == 0 ? nullptr : &zmargin_;
}


bool ScriptCalc::getTrcPos()
{
    trcpos_.erase();
    posidx_ = 0;
    // Inlines form the outer loop and crosslines the inner one. A step-out of (1,1) gives 9
    // positions, with the centre at index 4; posidx_ is noted before the append so that it is that
    // index.
    for ( int inl=-stepout_.inl(); inl<=stepout_.inl(); inl++ )
	for ( int crl=-stepout_.crl(); crl<=stepout_.crl(); crl++ )
	{
	    const BinID pos( inl, crl );
	    if ( pos == BinID(0,0) )
		posidx_ = trcpos_.size();
	    trcpos_ += pos;
	}
    return true;
}


bool ScriptCalc::getInputData( const BinID& relpos, int zintv )
{
    const int nrtrcs = trcpos_.size();
    if ( inputs_.size() < nrinputs_ || nrtrcs < 1 )
	return false;
    if ( inputdata_.size() < nrinputs_*nrtrcs )
	inputdata_.setSize( nrinputs_*nrtrcs );
    while ( dataidx_.size() < nrinputs_ )
	dataidx_ += -1;

    Provider* first = inputs_[0];
    if ( !first )
	return false;
    // The first input's step is used for every input, so that all of them are read at the same
    // positions.
    const BinID step = first->getStepoutStep();
    for ( int inp=0; inp<nrinputs_; inp++ )
    {
	Provider* input = inputs_[inp];
	if ( !input )
	    return false;
	for ( int trc=0; trc<nrtrcs; trc++ )
	{
	    const DataHolder* data =
		input->getData( relpos + trcpos_[trc]*step, zintv );
	    // At a survey edge or a gap the centre trace stands in for a missing neighbour. Only when
	    // the centre itself is missing does the position fail.
	    if ( !data )
		data = input->getData( relpos + trcpos_[posidx_]*step, zintv );
	    if ( !data )
		return false;
	    inputdata_.replace( trc + inp*nrtrcs, data );
	}
	// Tells which component of the input's data holds the values; computeData reads with it.
	dataidx_[inp] = getDataIndex( inp );
    }
    return true;
}


bool ScriptCalc::computeData( const DataHolder& output, const BinID& relpos,
			      int z0, int nrsamples, int threadidx ) const
{
    if ( inputdata_.isEmpty() || output.isEmpty() || !extproc_
	 || !extproc_->isOK() || nrsamples < 1 )
	return false;

    // A serial script serves one computation at a time, for every provider
    std::unique_lock<std::mutex> seriallock;
    // Held until the return, so that filling, exchange and reading back stay together. A script
    // that may run in parallel leaves the lock empty.
    if ( shared_ && shared_->serial_ )
	seriallock = std::unique_lock<std::mutex>( shared_->computelock_ );

    const int nrtrcs = trcpos_.size();
    const int wstart = zmargin_.start;
    // Each output sample needs its whole window: 100 samples with a window [-2,2] need 104 input
    // samples.
    const int n = nrsamples + ( zmargin_.stop - zmargin_.start );
    // An instance taken here must be handed back once on every path, by discardInst after a
    // failure or by setInstIdle after success.
    ProcInst* proc = extproc_->getIdleInst( n );
    if ( !proc )
	return false;
    // The loops below write straight through a raw pointer, so the buffer's dimensions must match
    // before anything is copied.
    if ( proc->nrInputs() != nrinputs_ || proc->nrTraces() != nrtrcs
	 || proc->nrSamples() != n
	 || inputdata_.size() < nrinputs_*nrtrcs )
    {
	extproc_->discardInst( proc );
	return false;
    }

    // Straight into the exchange buffer: inputs x traces x samples
    float* buf = proc->inputData();
    for ( int inp=0; inp<nrinputs_; inp++ )
    {
	for ( int trc=0; trc<nrtrcs; trc++ )
	{
	    const DataHolder* data = inputdata_[trc + inp*nrtrcs];
	    // With 9 traces and n = 104, trace 4 of the second input starts at (4+9)*104 = 1352. The
	    // size_t casts keep the product from overflowing an int.
	    float* trcbuf = buf + size_t(trc + inp*nrtrcs)*size_t(n);
	    for ( int k=0; k<n; k++ )
	    {
		// Index k runs from the window's start: with [-2,2], k = 0 reads two samples before z0.
		// Undefined values reach the script as 0.
		const float val = data ? getInputValue( *data, dataidx_[inp],
							k+wstart, z0 )
				       : mUdf(float);
		trcbuf[k] = mIsUdf(val) ? 0.f : val;
	    }
	}
    }

    const BinID pos = getCurrentPosition();
    if ( !extproc_->compute(proc,z0,pos.inl(),pos.crl()) )
    {
	// Out of step with its script: not used again
	extproc_->discardInst( proc );
	return false;
    }

    for ( int out=0; out<nroutputs_; out++ )
    {
	if ( !isOutputEnabled(out) )
	    continue;
	// The result block starts at the window's start too, so with start -2 output sample 0 is taken
	// from index 2.
	for ( int idx=0; idx<nrsamples; idx++ )
	    setOutputValue( output, out, idx, z0,
			    proc->getOutput(out,idx-wstart) );
    }
    // Only after the last getOutput, since another thread may take the instance and overwrite its
    // buffers from here on.
    extproc_->setInstIdle( proc );
    return true;
}

} // namespace Attrib
