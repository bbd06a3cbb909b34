/*
 * Computes one attribute of a description set over an area, a set of 2D lines or a single trace.
 * The descriptions become a tree of providers, and the Z samples and trace reach needed are passed
 * from the root down to the inputs. A run may build several equal trees, one per worker, which
 * take units of positions and hand the traces to an output sink. The order is fixed: build, find
 * the reference step, set up, prepare, compute. Errors travel back as messages, and a failed run
 * discards its output.
 */
#include "attribengine.h"
#include "attribfactory.h"
#include "errmsg.h"
#include "paralleltask.h"
#include "survinfo.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <new>
#include <stdexcept>
#include <map>
#include <set>

namespace Attrib
{

// --- MemOutputSink ---------------------------------------------------------

bool MemOutputSink::init( const Setup& su, uiString& )
{
    // For 2D the ranges are indexed like the line ids, so both lists must have the same length by
    // now; doRun() sees to that.
    if ( su.is2d_ )
    {
	data_ = new MemSeisData( su.zsamp_, 1 );
	for ( int idx=0; idx<su.geomids_.size(); idx++ )
	    data_->addLine( su.geomids_[idx], su.trcrgs_[idx] );
    }
    else
	data_ = new MemSeisData( su.hsamp_, su.zsamp_, 1 );
    data_->componentNames().add( su.compname_ );
    // Present once put; finish() makes the others undefined. The samples
    // are not touched here: the threads that put the traces do it.
    data_->setAllPresent( false );
    return true;
}

// Copies the samples, so the caller may release or re-use vals afterwards. A position outside the
// output, or a trace of another length, fails the run instead of being skipped.
bool MemOutputSink::put( const TrcKey& tk, const float* vals, int nrsamp,
			 uiString& err )
{
    float* trc = data_ ? data_->trace( tk ) : nullptr;
    if ( !trc || nrsamp != data_->nrZ() )
    {
	err = uiString( "MemOutputSink::put - position outside the output" );
	return false;
    }
    std::copy( vals, vals+nrsamp, trc );
    data_->setPresent( tk, true );
    return true;
}

bool MemOutputSink::finish( uiString& err )
{
    if ( !data_ )
	{ err = uiString( "MemOutputSink::finish - nothing computed" );
	  return false; }
    // Positions without a result were never put, so their samples have not been written yet; they
    // become undefined here, before the data is registered under id_.
    for ( od_int64 ti=0; ti<data_->nrTraces(); ti++ )
	if ( !data_->isPresent(ti) )
	    data_->setTrace( ti, mUdf(float) );
    MemSeisData::add( id_.buf(), data_.ptr() );
    return true;
}


// --- provider trees --------------------------------------------------------

struct Engine::Tree
{
    ObjectSet<Provider>	provs_;		// consumers before their inputs
    Provider*		root_ = nullptr;

    ~Tree()
    {
	// Gives back the one reference per provider taken in addProviders(), inputs before their
	// consumers.
	for ( int idx=provs_.size()-1; idx>=0; idx-- )
	    provs_[idx]->unRef();
    }

    void setNrComputeThreads( int n )
    { for ( Provider* p : provs_ ) p->setNrComputeThreads( n ); }
    void purge( const BinID& pos )
    { for ( Provider* p : provs_ ) p->purgeCache( pos ); }
    void clearCaches()
    { for ( Provider* p : provs_ ) p->clearCache(); }
    void setGeomID( Pos::GeomID g )
    { for ( Provider* p : provs_ ) p->setGeomID( g ); }
    uiString fatalError() const
    {
	// Consumers come first in the list, so with several errors the one nearest the root is told.
	for ( const Provider* p : provs_ )
	{
	    const uiString err = p->fatalError();
	    if ( !err.isEmpty() )
		return uiString( BufferString("Cannot compute '",
			p->getDesc().userRef(),"': ",err.getFullString()) );
	}
	return uiString();
    }
    void stopComputation()
    { for ( Provider* p : provs_ ) p->stopComputation(); }
};

namespace
{

Provider* makeProvider( Desc& desc, uiString& err )
{
    if ( desc.isStored() )
	return StorageProvider::create( desc, err );
    Provider* p = PF().create( desc );
    if ( p ) return p;
    if ( false ) {}
    else if ( !PF().hasDesc(desc.attribName()) )
	err = uiString( BufferString("Attribute '",desc.attribName(),
		"' is not available (is its plug-in loaded?)") );
    else
    {
	uiString why;
	// The user reference names the attribute if there is one, otherwise the attribute name does.
	err = uiString( BufferString("Cannot compute '",
		*desc.userRef() ? desc.userRef() : desc.attribName(),"'") );
	if ( !desc.isSatisfied(&why) )
	    err.append( uiString(BufferString(": ",why.getFullString())) );
    }
    return nullptr;
}

// Makes the providers depth-first, inputs before the description that uses them. A description
// reached along two branches gets one provider, found again in made, so its work can be shared.
// busy holds the path from the root; meeting one of its members again means a cycle, which would
// otherwise recurse without end.
bool addProviders( Desc& desc, std::map<const Desc*,Provider*>& made,
		   std::set<const Desc*>& busy, ObjectSet<Provider>& postorder,
		   uiString& err, Provider*& res )
{
    auto it = made.find( &desc );
    if ( it != made.end() ) { res = it->second; return true; }
    if ( busy.count(&desc) )
    {
	err = uiString( BufferString("The inputs of '",desc.userRef(),
				     "' form a cycle") );
	return false;
    }
    busy.insert( &desc );
    desc.updateParams();
    if ( !desc.checkValues(err) )
	return false;
    std::vector<Provider*> inps;
    for ( int inp=0; inp<desc.nrInputs(); inp++ )
    {
	Desc* inpdesc = desc.getInput( inp );
	Provider* ip = nullptr;
	if ( inpdesc && !addProviders(*inpdesc,made,busy,postorder,err,ip) )
	    return false;
	// Kept even when null, so that inps stays indexed by input number.
	inps.push_back( ip );
    }
    Provider* p = makeProvider( desc, err );
    if ( !p ) return false;
    // This reference passes to the tree with the postorder list.
    p->ref();
    for ( int inp=0; inp<desc.nrInputs(); inp++ )
	p->setInput( inp, inps[inp] );
    made[&desc] = p;
    busy.erase( &desc );
    postorder.add( p );
    res = p;
    return true;
}

bool buildTree( DescSet& ds, const DescID& id, Engine::Tree& tree,
		uiString& err )
{
    Desc* target = ds.getDesc( id );
    if ( !target )
	{ err = uiString( "No attribute description with this id" ); return false; }
    std::map<const Desc*,Provider*> made;
    std::set<const Desc*> busy;
    ObjectSet<Provider> postorder;
    Provider* root = nullptr;
    const bool ok = addProviders( *target, made, busy, postorder, err, root );
    // Reversing the postorder puts consumers before inputs: an input A shared by B and C, both
    // used by root R, gives R, C, B, A. This runs before the check of ok, so that after a failure
    // the tree still releases the providers already made.
    for ( int idx=postorder.size()-1; idx>=0; idx-- )
	tree.provs_.add( postorder[idx] );
    if ( !ok ) return false;
    tree.root_ = root;
    return true;
}

float findRefStep( const Engine::Tree& tree, uiString& err )
{
    // Undefined is returned both without stored inputs and on a conflict, so callers must look at
    // err to tell them apart. The tolerance is relative: one millionth of the first step found.
    float refstep = mUdf(float);
    for ( const Provider* p : tree.provs_ )
    {
	const StorageProvider* sp = dynamic_cast<const StorageProvider*>( p );
	if ( !sp ) continue;
	const float step = sp->getRefStep();
	if ( mIsUdf(refstep) ) refstep = step;
	else if ( std::fabs(step-refstep) > 1e-6f*refstep )
	{
	    err = uiString( BufferString("The stored inputs have different Z "
			    "steps (",refstep," and ",step,")") );
	    return mUdf(float);
	}
    }
    return refstep;
}

// Output interest, reference step and geometry, then the bounds: needed
// samples and reach of every input.
bool setupTree( Engine::Tree& tree, bool alloutputs, float refstep,
		Pos::GeomID geomid, int z0, int nz, bool firsttime,
		uiString& err )
{
    Provider& root = *tree.root_;
    if ( firsttime )
    {
	// A full run needs the selected output alone; a single-trace computation asks for them all.
	if ( alloutputs ) root.enableAllOutputs();
	else root.enableOutput( root.getDesc().selectedOutput() );
	// Outputs are enabled throughout the tree before the first prepPriorToOutputSetup(), so that
	// each provider can see which of its outputs are wanted.
	for ( Provider* p : tree.provs_ )
	    for ( int inp=0; inp<p->nrInputs(); inp++ )
		if ( p->getInput(inp) )
		    p->getInput(inp)->enableOutput( p->getDataIndex(inp) );
	for ( Provider* p : tree.provs_ )
	    p->prepPriorToOutputSetup();
    }
    // Repeated for each 2D line, unlike the steps done the first time only.
    for ( Provider* p : tree.provs_ )
    {
	p->setRefStep( refstep );
	p->setGeomID( geomid );
    }
    if ( firsttime )
	for ( Provider* p : tree.provs_ )
	    if ( !p->prepPriorToBoundsCalc() )
	    {
		err = uiString( BufferString("Cannot prepare '",
				p->getDesc().userRef(),"'") );
		if ( !p->errMsg().isEmpty() )
		    err.append( uiString(BufferString(": ",
				p->errMsg().getFullString())) );
		return false;
	    }

    // The needs of an earlier setup are cleared in the whole tree before the root's range is
    // entered; clearing later would lose what consumers have passed on.
    for ( Provider* p : tree.provs_ ) p->resetNeeded();
    root.includeNeeded( Interval<int>(z0,z0+nz-1) );
    // Relies on consumers standing before inputs: by the time a provider passes its needs on, its
    // own consumers have all added theirs.
    for ( Provider* p : tree.provs_ )
    {
	if ( p->neededSamples().isUdf() ) continue;
	for ( int inp=0; inp<p->nrInputs(); inp++ )
	{
	    Provider* ip = p->getInput( inp );
	    if ( !ip ) continue;
	    // Starts at 0,0, so the position itself stays included, and widens to cover all enabled
	    // outputs.
	    Interval<int> margin( 0, 0 );
	    BinID so( 0, 0 );
	    for ( int out=0; out<p->nrOutputs(); out++ )
	    {
		if ( !p->isOutputEnabled(out) ) continue;
		const Interval<int>* m = p->desZSampMargin( inp, out );
		if ( m && !m->isUdf() )
		{
		    // Both ends are tested against both limits, which also copes with a reversed margin.
		    // Samples 10 to 20 with a margin of -8 to -4 ask the input for 2 to 20.
		    margin.start = std::min( margin.start, m->start );
		    margin.stop = std::max( margin.stop, m->stop );
		    // A gate wholly above or below the position.
		    margin.start = std::min( margin.start, m->stop );
		    margin.stop = std::max( margin.stop, m->start );
		}
		const BinID* s = p->desStepout( inp, out );
		if ( s && !s->isUdf() )
		{
		    so.inl() = std::max( so.inl(), std::abs(s->inl()) );
		    so.crl() = std::max( so.crl(), std::abs(s->crl()) );
		}
	    }
	    // On a 2D line there are no neighbouring inlines to reach.
	    if ( p->is2D() ) so.inl() = 0;
	    const Interval<int>& pn = p->neededSamples();
	    ip->includeNeeded( Interval<int>( pn.start+margin.start,
					      pn.stop+margin.stop ) );
	    const BinID step = ip->getStepoutStep();
	    // Stepouts count traces and reach counts line numbers, hence the input's step: a reach of
	    // 4 and a stepout of 2 at step 3 give 10. Reach adds up along the path from the root.
	    ip->includeReach( BinID( p->reach().inl() + so.inl()*step.inl(),
				     p->reach().crl() + so.crl()*step.crl() ) );
	}
    }
    return true;
}

bool prepareTree( Engine::Tree& tree, uiString& err )
{
    // Inputs first: an attribute's preparation may rely on them.
    for ( int idx=tree.provs_.size()-1; idx>=0; idx-- )
    {
	Provider* p = tree.provs_[idx];
	if ( p->prepareForComputeData() ) continue;
	err = uiString( BufferString("Cannot prepare the computation of '",
			p->getDesc().userRef(),"'") );
	if ( !p->errMsg().isEmpty() )
	    err.append( uiString(BufferString(": ",
					p->errMsg().getFullString())) );
	return false;
    }
    return true;
}

const StorageProvider* firstLeaf( const Engine::Tree& tree )
{
    // Running from the end finds the stored input that was made first and has a source. Its
    // geometry supplies the defaults for what the caller did not specify.
    for ( int idx=tree.provs_.size()-1; idx>=0; idx-- )
    {
	const StorageProvider* sp =
		dynamic_cast<const StorageProvider*>( tree.provs_[idx] );
	if ( sp && sp->source() ) return sp;
    }
    return nullptr;
}

void snapZ( const StepInterval<float>& zrg, float refstep, int& z0, int& nz )
{
    Interval<float> zr( zrg ); zr.sort();
    // Inwards onto the grid, tolerating rounding.
    z0 = int( std::ceil( zr.start / refstep - 1e-3 ) );
    // With step 0.004, a range of 0.001 to 0.0105 becomes samples 1 to 2, so nz is 2. A range that
    // falls between two samples gives nz below 1, which callers report as empty.
    const int z1 = int( std::floor( zr.stop / refstep + 1e-3 ) );
    nz = z1 - z0 + 1;
}

} // namespace


// --- Engine ----------------------------------------------------------------

bool Engine::checkValues( const DescSet& ds, const DescID& id, uiString& err )
{
    // Checks the descriptions without making providers, so it can run before there is any output.
    const Desc* target = ds.getDesc( id );
    if ( !target )
	{ err = uiString( "No attribute description with this id" ); return false; }
    std::set<const Desc*> seen;
    std::function<bool(const Desc&)> check = [&]( const Desc& d )
    {
	// A description already seen is not checked twice; this also ends the walk if the inputs form
	// a cycle.
	if ( !seen.insert(&d).second ) return true;
	// A required value or an input not given is told here too, before
	// the output is made
	if ( !d.isStored() && !d.isSatisfied(&err) ) return false;
	if ( !d.checkValues(err) ) return false;
	for ( int inp=0; inp<d.nrInputs(); inp++ )
	    if ( d.getInput(inp) && !check(*d.getInput(inp)) )
		return false;
	return true;
    };
    return check( *target );
}


Engine::Engine( const DescSet& ds, const DescID& id )
    : Task("Attribute computation")
    , ds_(ds), target_(id), tkzs_(false)
{}

Engine::~Engine()
{ delete sink_; }

void Engine::addLine( Pos::GeomID g, const StepInterval<int>* rg )
{
    // The three lists share one index. Without a range a placeholder is stored with flag 0, and
    // doRun() asks the stored input for the line's range.
    geomids_.add( g );
    trcrgs_.add( rg ? *rg : StepInterval<int>() );
    hastrcrg_.add( rg ? 1 : 0 );
}

// The engine owns the sink and deletes it when replaced or at destruction.
void Engine::setOutput( OutputSink* s )
{ delete sink_; sink_ = s; }

uiString Engine::uiMessage() const
{
    if ( !errmsg_.isEmpty() ) return errmsg_;
    return uiString( "Computing attribute" );
}

namespace
{
uiString noMemoryMsg( const Desc* target, const std::exception& e )
{
    // The target may be null, as the id need not exist in the set; the name is then left empty.
    return uiString( BufferString("Not enough memory to compute '",
	target ? (*target->userRef() ? target->userRef()
				     : target->attribName()) : "",
	"' (",e.what(),"); ask for less: a smaller area, Z range or fewer"
	" outputs") );
}
}

bool Engine::execute()
{
    // Must be empty at the start: doRun() takes a non-empty message after findRefStep() as
    // failure.
    errmsg_.setEmpty();
    nrdone_ = 0; nrfailed_ = 0;
    bool ok = false;
    // Memory that cannot be had fails the run; the output is discarded.
    try { ok = doRun(); }
    catch ( const std::bad_alloc& e )
	{ errmsg_ = noMemoryMsg( ds_.getDesc(target_), e ); }
    catch ( const std::length_error& e )
	{ errmsg_ = noMemoryMsg( ds_.getDesc(target_), e ); }
    catch ( const std::exception& e )
	{ errmsg_ = uiString( BufferString("Attribute computation failed: ",
					   e.what()) ); }
    // Covers a returned failure as well as a caught exception. The cancel message is given only if
    // nothing more specific was set.
    if ( !ok && sink_ ) sink_->discard();
    if ( !ok && errmsg_.isEmpty() && !shouldContinue() )
	errmsg_ = uiString( "Attribute computation cancelled" );
    return ok;
}


bool Engine::doRun()
{
    if ( !sink_ )
	{ errmsg_ = uiString( "Engine::execute - no output given" ); return false; }
    Desc* target = ds_.getDesc( target_ );
    if ( !target )
	{ errmsg_ = uiString( "Engine::execute - no such attribute" ); return false; }
    const bool is2d = ds_.is2D();

    // Locals are destroyed in reverse order, so LiveTrees, declared last, withdraws the pointer
    // before the deleter frees the trees.
    std::vector<Tree*> trees;
    struct TreesDeleter { std::vector<Tree*>& t;
	~TreesDeleter() { for ( Tree* tr : t ) delete tr; } } deleter{ trees };
    // Published for controlWork(); withdrawn before the trees go.
    struct LiveTrees
    {
	LiveTrees( Engine& e, std::vector<Tree*>& t ) : e_(e)
	{ std::lock_guard<std::mutex> l( e_.liveLock_ ); e_.livetrees_ = &t; }
	~LiveTrees()
	{ std::lock_guard<std::mutex> l( e_.liveLock_ ); e_.livetrees_ = nullptr; }
	Engine& e_;
    } live( *this, trees );
    // The first tree alone supplies step and geometry and shows the errors; copies follow once the
    // size of the job is known.
    trees.push_back( new Tree );
    if ( !buildTree(ds_,target_,*trees[0],errmsg_) ) return false;

    float refstep = findRefStep( *trees[0], errmsg_ );
    if ( !errmsg_.isEmpty() ) return false;
    if ( mIsUdf(refstep) ) refstep = trees[0]->root_->getRefStep();
    const StorageProvider* leaf = firstLeaf( *trees[0] );

    // What to compute.
    TrcKeySampling hs( false );
    TypeSet<Pos::GeomID> geomids( geomids_ );
    TypeSet<StepInterval<int>> trcrgs( trcrgs_ );
    StepInterval<float> zrg;
    if ( is2d )
    {
	if ( geomids.isEmpty() && leaf )
	    leaf->source()->getGeomIDs( geomids );
	// Lines taken from the stored input have no entry in hastrcrg_, hence the index test below.
	trcrgs.setSize( geomids.size() );
	for ( int il=0; il<geomids.size(); il++ )
	{
	    if ( il < hastrcrg_.size() && hastrcrg_[il] ) continue;
	    if ( !leaf || !leaf->source()->getTrcRange(geomids[il],trcrgs[il]) )
	    {
		errmsg_ = uiString( BufferString("No trace range for line ",
				    geomids[il].asInt()) );
		return false;
	    }
	}
	if ( geomids.isEmpty() )
	    { errmsg_ = uiString( "No 2D line to compute" ); return false; }
	zrg = haszrg_ ? zrg_ : leaf ? leaf->source()->zSampling()
				    : SI().zRange(false);
    }
    else
    {
	// The sampling set by the caller goes first, then that of the stored input, then the survey's.
	// A separate Z range overrides the Z part of each.
	if ( hassampling_ )
	    { hs = tkzs_.hsamp_; zrg = tkzs_.zsamp_; }
	else if ( leaf )
	    { hs = leaf->source()->horSampling();
	      zrg = leaf->source()->zSampling(); }
	else
	    { hs = SI().sampling(false).hsamp_; zrg = SI().zRange(false); }
	if ( haszrg_ ) zrg = zrg_;
	hs.normalise();
	if ( hs.isEmpty() || hs.totalNr() < 1 )
	    { errmsg_ = uiString( "The area to compute is empty" ); return false; }
    }
    int z0, nz;
    snapZ( zrg, refstep, z0, nz );
    if ( nz < 1 )
	{ errmsg_ = uiString( "The Z range to compute is empty" ); return false; }
    // Samples 1 to 2 at step 0.004 give 0.004 to 0.008: the output lies on the step's grid, not on
    // the limits asked for.
    outzs_ = StepInterval<float>( z0*refstep, (z0+nz-1)*refstep, refstep );

    const Pos::GeomID firstgeom = is2d ? geomids[0] : Pos::GeomID::get3D();
    if ( !setupTree(*trees[0],false,refstep,firstgeom,z0,nz,true,errmsg_) )
	return false;

    totalnr_ = 0;
    if ( is2d )
	for ( const auto& rg : trcrgs ) totalnr_ += rg.nrfeat();
    else
	totalnr_ = hs.totalNr();

    const int nrthreads = nrthreads_ > 0 ? nrthreads_
					 : Threads::getNrThreads();
    int nrtrees = nrtrees_;
    // Several trees need at least 4 positions per thread: with 8 threads, 32 positions give 8
    // trees and 31 give one.
    if ( nrtrees < 1 )
	nrtrees = nrthreads > 1 && totalnr_ >= 4*nrthreads ? nrthreads : 1;
    if ( nrtrees > totalnr_ ) nrtrees = int( totalnr_ < 1 ? 1 : totalnr_ );
    // Each worker needs a tree of its own, since providers hold caches and computation state. They
    // are built here one after the other, before any worker starts.
    for ( int itree=1; itree<nrtrees; itree++ )
    {
	trees.push_back( new Tree );
	if ( !buildTree(ds_,target_,*trees.back(),errmsg_)
	  || !setupTree(*trees.back(),false,refstep,firstgeom,z0,nz,true,
			errmsg_) )
	    return false;
    }
    treesused_ = nrtrees;
    // Threads go either to the trees or into the computation of a single tree, so the two levels
    // do not multiply.
    for ( Tree* t : trees )
	t->setNrComputeThreads( nrtrees == 1 ? nrthreads : 1 );

    OutputSink::Setup su;
    su.is2d_ = is2d;
    su.hsamp_ = hs;
    su.geomids_ = geomids;
    su.trcrgs_ = trcrgs;
    su.zsamp_ = outzs_;
    su.compname_ = *target->userRef() ? target->userRef()
				      : target->attribName();
    // Comes after the trees are built and set up, so errors found there stop the run before the
    // sink is initialised.
    if ( !sink_->init(su,errmsg_) ) return false;

    if ( !is2d )
    {
	for ( Tree* t : trees )
	    if ( !prepareTree(*t,errmsg_) ) return false;
	if ( !runPositions(trees,Pos::GeomID::get3D(),&hs,nullptr,z0,nz) )
	    return false;
    }
    else
    {
	for ( int il=0; il<geomids.size(); il++ )
	{
	    for ( Tree* t : trees )
	    {
		// What was computed for the previous line must be gone before geometry and bounds change.
		t->clearCaches();
		if ( !setupTree(*t,false,refstep,geomids[il],z0,nz,false,
				errmsg_)
		  || !prepareTree(*t,errmsg_) )
		    return false;
	    }
	    if ( !runPositions(trees,geomids[il],nullptr,&trcrgs[il],z0,nz) )
		return false;
	}
    }
    // A cancelled run must not reach finish(), which would make an incomplete output look
    // complete.
    if ( !shouldContinue() ) return false;
    // An output without a single trace is no result
    if ( totalnr_ > 0 && nrfailed_ >= totalnr_ )
    {
	errmsg_ = uiString( BufferString("None of the ").add( totalnr_ )
	    .add( " position(s) asked for gave a result: the input has no"
		  " data there" ) );
	return false;
    }
    return sink_->finish( errmsg_ );
}


bool Engine::runPositions( std::vector<Tree*>& trees, Pos::GeomID geomid,
			   const TrcKeySampling* hs,
			   const StepInterval<int>* trcrg, int z0, int nz )
{
    const od_int64 nrpos = hs ? hs->totalNr() : trcrg->nrfeat();
    const int nrtrees = int( trees.size() );
    // Small units keep the reordering buffer short.
    od_int64 unitsz = nrtrees == 1 ? std::min( od_int64(256), nrpos/8 )
		    : (nrpos + od_int64(nrtrees)*8 - 1) / (od_int64(nrtrees)*8);
    const bool anyorder = sink_->putsInAnyOrder();
    // Blocks per tree keep the caches going on, so smaller units there only
    // shorten the wait for the last one at the end.
    if ( anyorder && nrtrees > 1 )
	unitsz = (nrpos + od_int64(nrtrees)*32 - 1) / (od_int64(nrtrees)*32);
    if ( unitsz < 16 ) unitsz = 16;
    // Multi-trace inputs: a unit that starts a row computes the rows in
    // reach again; whole rows keep that to the rows at its ends.
    int reachrows = 0;
    // Reach is in inline numbers, so it is divided by the step: a reach of 4 at step 2 is 2 rows.
    if ( hs && hs->step_.inl() > 0 )
	for ( const Provider* p : trees[0]->provs_ )
	    reachrows = std::max( reachrows, p->reach().inl()/hs->step_.inl() );
    if ( !anyorder && reachrows > 0 && nrtrees > 1 )
    {
	// Rounds up to whole rows: a unit of 32 with 100 traces per row becomes 100.
	const od_int64 rowlen = hs->nrTrcs();
	unitsz = std::max( od_int64(1), (unitsz+rowlen-1) / rowlen ) * rowlen;
    }
    const od_int64 nrunits = (nrpos + unitsz - 1) / unitsz;

    // Units are handed out in order for an ordered sink. For a sink taking
    // any order, each tree owns a contiguous block of units (its caches go
    // on from one unit to the next) and, its block done, takes units from
    // the end of the fullest other block.
    struct alignas(64) Block
    {
	// Guards both indices, as the owner takes from the front while other trees take from the end.
	std::mutex	lock_;
	od_int64	next_ = 0, end_ = 0;
    };
    // Left empty for an ordered sink, which is how takeUnit() chooses between the two ways. Sized
    // once, because a mutex cannot be moved.
    std::vector<Block> blocks( anyorder ? size_t(nrtrees) : 0 );
    for ( size_t ib=0; ib<blocks.size(); ib++ )
    {
	// Neighbouring blocks use the same formula for their common limit, so no unit is lost or
	// doubled: 63 units on 4 trees split at 15, 31 and 47.
	blocks[ib].next_ = nrunits * od_int64(ib) / nrtrees;
	blocks[ib].end_ = nrunits * od_int64(ib+1) / nrtrees;
    }
    std::atomic<od_int64> nextunit( 0 );
    auto takeUnit = [&]( int itree ) -> od_int64
    {
	if ( blocks.empty() )
	{
	    const od_int64 iunit = nextunit++;
	    return iunit < nrunits ? iunit : -1;
	}
	{
	    Block& own = blocks[itree];
	    std::lock_guard<std::mutex> lock( own.lock_ );
	    if ( own.next_ < own.end_ ) return own.next_++;
	}
	// Counting and taking use separate locks, so the chosen block may be emptied in between; the
	// search then starts again. It ends when no block has units left.
	while ( true )
	{
	    int fullest = -1; od_int64 most = 0;
	    for ( int ib=0; ib<int(blocks.size()); ib++ )
	    {
		std::lock_guard<std::mutex> lock( blocks[ib].lock_ );
		const od_int64 left = blocks[ib].end_ - blocks[ib].next_;
		if ( left > most ) { most = left; fullest = ib; }
	    }
	    if ( fullest < 0 ) return -1;
	    Block& b = blocks[fullest];
	    std::lock_guard<std::mutex> lock( b.lock_ );
	    if ( b.next_ < b.end_ ) return --b.end_;
	}
    };

    auto posAt = [&]( od_int64 ip ) -> BinID
    {
	if ( hs ) return hs->atIndex( ip );
	return BinID( geomid.asInt(), trcrg->atIndex(int(ip)) );
    };
    auto keyAt = [&]( od_int64 ip ) -> TrcKey
    {
	if ( hs ) return TrcKey( hs->atIndex(ip) );
	return TrcKey( geomid, trcrg->atIndex(int(ip)) );
    };

    struct UnitResult
    {
	od_int64		first_ = 0;
	std::vector<float>	vals_;
	std::vector<char>	present_;
    };
    std::atomic<bool> failed( false );
    std::mutex outlock;
    // Finished units by number, waiting until nextwrite reaches them. outlock guards this map, the
    // free list, nextwrite and outerr.
    std::map<od_int64,UnitResult*> pending;
    ManagedObjectSet<UnitResult> allunits;	// owned, re-used
    ObjectSet<UnitResult> freeunits;
    od_int64 nextwrite = 0;
    uiString outerr;

    // A sink taking traces in any order gets them straight from the
    // holders; otherwise units of positions wait for their turn.
    auto getUnit = [&]() -> UnitResult*
    {
	std::lock_guard<std::mutex> lock( outlock );
	// Written units are used again, so their buffers need not be allocated anew; allunits keeps
	// the ownership.
	if ( !freeunits.isEmpty() ) return freeunits.pop();
	UnitResult* res = new UnitResult;
	allunits.add( res );
	return res;
    };
    // One thread at a time puts the units that are next, outside the lock,
    // while the others go on computing; a thread that finds too many
    // units waiting waits for them to be written.
    bool delivering = false;
    std::condition_variable written;
    const size_t maxpending = size_t( 4*nrtrees );
    auto deliver = [&]( od_int64 iunit, UnitResult* res )
    {
	std::unique_lock<std::mutex> lock( outlock );
	pending[iunit] = res;
	if ( delivering )
	{
	    // Timed: a cancelled run may leave a unit out.
	    while ( !failed && shouldContinue()
		 && pending.size() >= maxpending )
		written.wait_for( lock, std::chrono::milliseconds(20) );
	    // The unit stays in pending for the thread that is delivering, so this one can go on
	    // computing.
	    return;
	}
	delivering = true;
	while ( !failed )
	{
	    // Stops at the first gap, even if later units are ready. The thread that brings the
	    // missing unit carries on from there.
	    auto it = pending.find( nextwrite );
	    if ( it == pending.end() ) break;
	    UnitResult* r = it->second;
	    // Once out of the map the unit belongs to this thread alone, so it can be read without the
	    // lock. The delivering flag stays set and keeps others from writing out of order.
	    pending.erase( it );
	    lock.unlock();
	    uiString err;
	    const od_int64 n = od_int64( r->present_.size() );
	    bool ok = true;
	    for ( od_int64 ip=0; ip<n && ok; ip++ )
		if ( r->present_[ip] )
		    ok = sink_->put( keyAt(r->first_+ip),
				     r->vals_.data()+ip*nz, nz, err );
	    lock.lock();
	    if ( !ok ) { outerr = err; failed = true; }
	    freeunits.add( r );
	    nextwrite++;
	    written.notify_all();
	}
	delivering = false;
	written.notify_all();
    };

    auto workTree = [&]( int itree )
    {
	Tree& tree = *trees[itree];
	Provider& root = *tree.root_;
	const int outidx = root.getDesc().selectedOutput();
	BinID lastpurge = BinID::udf();
	od_int64 localdone = 0;
	uiString puterr;
	while ( !failed && shouldContinue() )
	{
	    const od_int64 iunit = takeUnit( itree );
	    if ( iunit < 0 ) break;
	    const od_int64 first = iunit * unitsz;
	    // The last unit may be shorter: with 1000 positions and units of 32, unit 31 starts at 992
	    // and has 8.
	    const od_int64 n = std::min( unitsz, nrpos-first );
	    UnitResult* res = nullptr;
	    if ( !anyorder )
	    {
		res = getUnit();
		res->first_ = first;
		// A re-used buffer may still hold old samples; the flags, cleared next, tell which traces
		// are valid.
		res->vals_.resize( size_t(n*nz) );
		res->present_.assign( size_t(n), 0 );
	    }
	    for ( od_int64 ip=0; ip<n; ip++ )
	    {
		// Leaves without delivering the unit, which is why waiting threads wake up by time. The
		// caches are then cleared at the end of runPositions().
		if ( !shouldContinue() ) return;
		const BinID pos = posAt( first+ip );
		// Old cache entries are purged when the inline changes. A 2D line has no rows, so there it
		// happens after more than 64 trace numbers, or on a step back.
		const bool newrow = hs ? lastpurge.inl() != pos.inl()
		    : lastpurge.isUdf() || pos.trcNr()-lastpurge.trcNr() > 64
			|| pos.trcNr() < lastpurge.trcNr();
		if ( newrow ) { tree.purge( pos ); lastpurge = pos; }
		DataHolder* dh = root.computeTrace( pos );
		const float* arr = dh && dh->arrays().validIdx(outidx)
				 ? dh->arrays()[outidx] : nullptr;
		// The holder may start above the output and be longer. With z0 10 and a holder from 8, two
		// samples are skipped, and 5 output samples need a holder of at least 7.
		const int off = arr ? z0 - dh->z0_ : 0;
		if ( arr && off >= 0 && off+nz <= dh->nrsamples_ )
		{
		    arr += off;
		    if ( !res )
		    {
			// Called without outlock and from several threads at once, which a sink accepts by
			// allowing any order.
			if ( !sink_->put(keyAt(first+ip),arr,nz,puterr) )
			{
			    std::lock_guard<std::mutex> lock( outlock );
			    outerr = puterr; failed = true;
			}
		    }
		    else
		    {
			std::copy( arr, arr+nz, res->vals_.data()+ip*nz );
			res->present_[ip] = 1;
		    }
		}
		else
		{
		    // A missing result is normally just counted and leaves a gap. An error reported by a
		    // provider ends the run for all trees, and the first one recorded is kept.
		    nrfailed_++;
		    const uiString fatal = tree.fatalError();
		    if ( !fatal.isEmpty() )
		    {
			std::lock_guard<std::mutex> lock( outlock );
			if ( !failed )
			{
			    outerr = fatal; failed = true;
			    // The other trees wait on nothing any more
			    for ( Tree* t : trees )
				if ( t != &tree ) t->stopComputation();
			}
		    }
		}
		// Comes after the copy or put, because arr points into the holder.
		root.releaseHolder( dh );
		// Progress in batches: one shared counter for all threads.
		if ( ++localdone == 16 )
		    { reportProgress( nrdone_ += localdone ); localdone = 0; }
	    }
	    // Reports the remainder below 16, so the count is complete at the end of each unit.
	    if ( localdone )
		{ reportProgress( nrdone_ += localdone ); localdone = 0; }
	    if ( res ) deliver( iunit, res );
	}
	// Here, not after the run: every tree frees its holders at once.
	tree.clearCaches();
    };

    auto work = [&]( int itree )
    {
	// Failing here stops the other trees, which may wait for this one's
	// units: memory that cannot be had must not leave the pool.
	try { workTree( itree ); }
	catch ( const std::exception& e )
	{
	    const bool nomem = dynamic_cast<const std::bad_alloc*>(&e)
			    || dynamic_cast<const std::length_error*>(&e);
	    // The message is set before the flag and under the lock, so an earlier error is not
	    // replaced.
	    std::lock_guard<std::mutex> lock( outlock );
	    if ( !failed )
		outerr = nomem ? noMemoryMsg( &trees[itree]->root_->getDesc(), e )
			       : uiString( BufferString("Attribute computation"
				 " failed: ",e.what()) );
	    failed = true;
	    for ( Tree* t : trees ) t->stopComputation();
	}
    };

    if ( nrtrees == 1 )
	work( 0 );
    else
	Threads::runOnPool( nrtrees, work );

    // Also covers workers that left early through a cancel or an exception.
    for ( Tree* t : trees ) t->clearCaches();
    if ( failed )
	{ errmsg_ = outerr; return false; }
    return shouldContinue();
}


static bool computeOneTrace( const DescSet& dsin, const DescID& id,
			     const TrcKey& tk, const StepInterval<float>& zrg,
			     Array2DImpl<float>*& result,
			     StepInterval<float>& zout, uiString& err );

bool Engine::computeTrace( const DescSet& ds, const DescID& id,
			   const TrcKey& tk, const StepInterval<float>& zrg,
			   Array2DImpl<float>*& result,
			   StepInterval<float>& zout, uiString& err )
{
    // Null until a result exists. On success the caller owns the array; after a memory failure a
    // partly filled one is deleted here, so no pointer is left behind.
    result = nullptr;
    try { return computeOneTrace( ds, id, tk, zrg, result, zout, err ); }
    catch ( const std::bad_alloc& e )
	{ err = noMemoryMsg( ds.getDesc(id), e ); }
    catch ( const std::length_error& e )
	{ err = noMemoryMsg( ds.getDesc(id), e ); }
    delete result;
    result = nullptr;
    return false;
}


static bool computeOneTrace( const DescSet& dsin, const DescID& id,
			     const TrcKey& tk, const StepInterval<float>& zrg,
			     Array2DImpl<float>*& result,
			     StepInterval<float>& zout, uiString& err )
{
    typedef Engine::Tree Tree;
    result = nullptr;
    // Works on a copy, because making providers updates parameters and the set passed in is const.
    // Declared before the tree, it outlives the providers that refer to its descriptions.
    DescSet ds( dsin );
    Tree tree;
    if ( !buildTree(ds,id,tree,err) ) return false;
    float refstep = findRefStep( tree, err );
    if ( !err.isEmpty() ) return false;
    if ( mIsUdf(refstep) ) refstep = tree.root_->getRefStep();
    int z0, nz;
    snapZ( zrg, refstep, z0, nz );
    if ( nz < 1 ) { err = uiString( "The Z range is empty" ); return false; }
    const Pos::GeomID geomid = ds.is2D() ? tk.geomID() : Pos::GeomID::get3D();
    if ( !setupTree(tree,true,refstep,geomid,z0,nz,true,err)
      || !prepareTree(tree,err) )
	return false;
    tree.setNrComputeThreads( Threads::getNrThreads() );
    // On a 2D line the line id takes the place of the inline, as in runPositions().
    const BinID pos = ds.is2D() ? BinID( geomid.asInt(), tk.trcNr() )
				: tk.binID();
    DataHolder* dh = tree.root_->computeTrace( pos );
    if ( !dh )
    {
	// A provider's own error goes first; without one, missing input data is the likely cause.
	err = tree.fatalError();
	if ( err.isEmpty() )
	    err = uiString( "No result at this position (missing input data?)" );
	return false;
    }
    const int nrout = tree.root_->nrOutputs();
    // One row per output and one column per sample. The values are copied before the holder is
    // released.
    result = new Array2DImpl<float>( nrout, nz );
    for ( int out=0; out<nrout; out++ )
	for ( int iz=0; iz<nz; iz++ )
	    result->set( out, iz, dh->value(out,iz) );
    tree.root_->releaseHolder( dh );
    tree.clearCaches();
    zout = StepInterval<float>( z0*refstep, (z0+nz-1)*refstep, refstep );
    return true;
}

} // namespace Attrib


namespace Attrib
{
void Engine::controlWork( Control c )
{
    Task::controlWork( c );
    if ( c != Stop ) return;
    // Held during the whole loop: LiveTrees takes the same lock to withdraw the pointer, so the
    // trees cannot be deleted while they are being stopped. Outside a run the pointer is null and
    // there is nothing to stop.
    std::lock_guard<std::mutex> lock( liveLock_ );
    if ( !livetrees_ ) return;
    for ( Tree* tree : *livetrees_ )
	for ( Provider* prov : tree->provs_ )
	    prov->stopComputation();
}
}
