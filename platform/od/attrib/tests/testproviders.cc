/*
 * Computes simple sample-by-sample results (copies, sums and counts) from input traces and
 * registers the attributes with PF(). For a position, getInputData() fetches the input holders and
 * keeps them in members; computeData() then reads those members for n samples from z0. That order
 * matters, because computeData() dereferences the holders unchecked and relies on getInputData()
 * having returned true. computeData() writes only to the output holder, except in the recording
 * attribute, which also appends to one process-wide log under a mutex.
 */
#include "testproviders.h"
#include "attribfactory.h"

using namespace Attrib;

namespace AttrTest
{

// One instance is shared by every recording provider in the process, so entries of successive runs
// pile up until clear() is called. The language guarantees that the static is constructed once,
// even when threads reach it together.
Recorder& Recorder::inst() { static Recorder r; return r; }

// Shared part: input 0 at the position.
class OneInput : public Provider
{
protected:
    OneInput( Desc& d ) : Provider(d) {}
    // The pointer converts to bool, so an unset input or a position without data gives false. inp_
    // and dataidx_ describe the latest position asked for and are overwritten by the next call.
    bool getInputData( const BinID& relpos, int ) override
    {
	inp_ = inputs_[0] ? inputs_[0]->getData( relpos ) : nullptr;
	dataidx_ = getDataIndex( 0 );
	return inp_;
    }
    const DataHolder*	inp_ = nullptr;
    int			dataidx_ = 0;
};


class CopyAttr : public OneInput
{
public:
    static const char* attribName() { return "TestCopy"; }
    static Provider* createInstance( Desc& );
    static void initClass()
    {
	Desc* d = new Desc( attribName() );
	// This reference spans the set-up and addDesc(). After unRef() the method has given up its
	// hold on d and must not touch it; the other initClass() methods follow the same pattern.
	d->ref();
	d->addInput( InputSpec("Input data",true) );
	d->addOutputDataType( 7 );
	PF().addDesc( d, createInstance );
	d->unRef();
    }
    bool allowParallelComputation() const override { return true; }
    bool computeData( const DataHolder& out, const BinID&, int z0, int n,
		      int ) const override
    {
	// idx counts from z0, the absolute index of the first sample: z0=25 and n=3 cover absolute
	// samples 25, 26 and 27.
	for ( int idx=0; idx<n; idx++ )
	    setOutputValue( out, 0, idx, z0,
			    getInputValue(*inp_,dataidx_,idx,z0) );
	return true;
    }
protected:
    CopyAttr( Desc& d ) : OneInput(d) {}
};
mAttribCreateInstance( CopyAttr )


class MultiAttr : public OneInput
{
public:
    static Provider* createInstance( Desc& );
    static void initClass()
    {
	Desc* d = new Desc( "TestMulti" );
	d->ref();
	d->addInput( InputSpec("Input data",true) );
	d->setNrOutputs( 7, 3 );
	PF().addDesc( d, createInstance );
	d->unRef();
    }
    bool allowParallelComputation() const override { return true; }
    bool computeData( const DataHolder& out, const BinID&, int z0, int n,
		      int ) const override
    {
	for ( int idx=0; idx<n; idx++ )
	{
	    const float x = getInputValue( *inp_, dataidx_, idx, z0 );
	    // Each output is tested separately, so a request for just one of them leaves the other two
	    // unwritten.
	    if ( isOutputEnabled(0) ) setOutputValue( out, 0, idx, z0, x );
	    if ( isOutputEnabled(1) ) setOutputValue( out, 1, idx, z0, 2*x );
	    // Uses no input value, so it stays defined where x is undefined. With z0=25, idx=0 and a
	    // step of 0.004 the result is 0.1.
	    if ( isOutputEnabled(2) )
		setOutputValue( out, 2, idx, z0, (z0+idx)*getRefStep() );
	}
	return true;
    }
protected:
    MultiAttr( Desc& d ) : OneInput(d) {}
};
mAttribCreateInstance( MultiAttr )


class StepoutAttr : public Provider
{
public:
    static Provider* createInstance( Desc& );
    static void initClass()
    {
	Desc* d = new Desc( "TestStepout" );
	d->ref();
	BinIDParam* so = new BinIDParam( "stepout" );
	so->setDefaultValue( BinID(1,1) );
	d->addParam( so );
	d->addInput( InputSpec("Input data",true) );
	d->setNrOutputs( 7, 2 );
	d->setLocality( Desc::MultiTrace );
	PF().addDesc( d, createInstance );
	d->unRef();
    }
    bool allowParallelComputation() const override { return true; }
    // Hands out the member itself, so the caller sees the stepout after the constructor's 2D
    // adjustment.
    const BinID* desStepout( int, int ) const override { return &stepout_; }
    bool getInputData( const BinID& relpos, int ) override
    {
	// Offsets are in trace counts and must be scaled to inline/crossline numbers: offset (1,-1)
	// with step (2,2) becomes (2,-2).
	const BinID step = inputs_[0]->getStepoutStep();
	holders_.setSize( offsets_.size() );
	nrpresent_ = 0;
	for ( int k=0; k<offsets_.size(); k++ )
	{
	    const BinID off = offsets_[k] * step;
	    const DataHolder* dh = inputs_[0]->getData( relpos + off );
	    // The centre itself is counted too. With stepout 1,1 a full neighbourhood gives 9; a
	    // corner trace of the area gives 4, and the other 5 slots are filled with the centre
	    // trace.
	    if ( dh ) nrpresent_++;
	    else dh = inputs_[0]->getData( relpos + offsets_[centre_]*step );
	    // Still null means that the centre is missing as well, so the position fails. A true
	    // return therefore implies a holder in every slot.
	    if ( !dh ) return false;
	    holders_[k] = dh;
	}
	dataidx_ = getDataIndex( 0 );
	return true;
    }
    bool computeData( const DataHolder& out, const BinID&, int z0, int n,
		      int ) const override
    {
	for ( int idx=0; idx<n; idx++ )
	{
	    // The number of terms is fixed at offsets_.size(), whatever nrpresent_ is, because
	    // replaced neighbours add the centre sample again.
	    float sum = 0;
	    for ( const DataHolder* dh : holders_ )
		sum += getInputValue( *dh, dataidx_, idx, z0 );
	    setOutputValue( out, 0, idx, z0, sum );
	    setOutputValue( out, 1, idx, z0, float(nrpresent_) );
	}
	return true;
    }
protected:
    StepoutAttr( Desc& d ) : Provider(d)
    {
	if ( !isOK() ) return;
	stepout_ = static_cast<BinIDParam*>( d.getValParam("stepout") )
							->getValue();
	// Has to come before the loops. Stepout 1,1 then gives three offsets with centre_ 1 in 2D,
	// against nine offsets with centre_ 4 in 3D.
	if ( is2D() ) stepout_.inl() = 0;
	for ( int i=-stepout_.inl(); i<=stepout_.inl(); i++ )
	    for ( int c=-stepout_.crl(); c<=stepout_.crl(); c++ )
	    {
		// The size before the add is the index that the centre is about to get.
		if ( i==0 && c==0 ) centre_ = offsets_.size();
		offsets_.add( BinID(i,c) );
	    }
    }
    BinID			stepout_;
    TypeSet<BinID>		offsets_;
    int				centre_ = 0;
    TypeSet<const DataHolder*>	holders_;
    int				dataidx_ = 0;
    int				nrpresent_ = 0;
};
mAttribCreateInstance( StepoutAttr )


class MarginAttr : public OneInput
{
public:
    static Provider* createInstance( Desc& );
    static void initClass()
    {
	Desc* d = new Desc( "TestMargin" );
	d->ref();
	IntGateParam* g = new IntGateParam( "margin" );
	g->setDefaultValue( Interval<int>(-2,3) );
	d->addParam( g );
	d->addInput( InputSpec("Input data",true) );
	d->addOutputDataType( 7 );
	PF().addDesc( d, createInstance );
	d->unRef();
    }
    bool allowParallelComputation() const override { return true; }
    // Requests the extra input samples around the output range that computeData() needs, since it
    // reads at idx+k.
    const Interval<int>* desZSampMargin( int, int ) const override
    { return &margin_; }
    bool computeData( const DataHolder& out, const BinID&, int z0, int n,
		      int ) const override
    {
	for ( int idx=0; idx<n; idx++ )
	{
	    float sum = 0;
	    for ( int k=margin_.start; k<=margin_.stop; k++ )
	    {
		// idx+k may fall outside 0 to n-1: with margin -2,3 the first output sample reads the six
		// input samples -2 to 3.
		const float v = getInputValue( *inp_, dataidx_, idx+k, z0 );
		// When the whole gate is undefined the sum stays 0, so the output is 0 and not undefined.
		if ( !mIsUdf(v) ) sum += v;
	    }
	    setOutputValue( out, 0, idx, z0, sum );
	}
	return true;
    }
protected:
    MarginAttr( Desc& d ) : OneInput(d)
    {
	if ( isOK() )
	    margin_ = static_cast<IntGateParam*>( d.getValParam("margin") )
							->getValue();
    }
    Interval<int> margin_;
};
mAttribCreateInstance( MarginAttr )


class RecordAttr : public OneInput
{
public:
    static Provider* createInstance( Desc& );
    static void initClass()
    {
	Desc* d = new Desc( "TestRecord" );
	d->ref();
	BoolParam* bp = new BoolParam( "parallel" );
	bp->setDefaultValue( true );
	d->addParam( bp );
	d->addInput( InputSpec("Input data",true) );
	d->addOutputDataType( 7 );
	PF().addDesc( d, createInstance );
	d->unRef();
    }
    bool allowParallelComputation() const override { return parallel_; }
    bool prepareForComputeData() override
    {
	std::lock_guard<std::mutex> l( Recorder::inst().lock_ );
	Recorder::inst().prepgeomids_.push_back( getGeomID().asInt() );
	return true;
    }
    // The inner block releases the mutex before the base call, so the input's own work runs
    // without it; a std::mutex may not be locked again by the thread that holds it.
    bool getInputData( const BinID& relpos, int z ) override
    {
	{
	    std::lock_guard<std::mutex> l( Recorder::inst().lock_ );
	    Recorder::inst().inputcalls_.push_back( getCurrentPosition() );
	}
	return OneInput::getInputData( relpos, z );
    }
    bool computeData( const DataHolder& out, const BinID&, int z0, int n,
		      int thr ) const override
    {
	{
	    // With parallel_ true several threads can be in here at once, and appending to a vector
	    // needs exclusive access. The order of entries from different threads is then not fixed.
	    // The copying below stays outside the lock.
	    std::lock_guard<std::mutex> l( Recorder::inst().lock_ );
	    Recorder::inst().compcalls_.push_back(
				{ z0, n, thr, getCurrentPosition() } );
	}
	for ( int idx=0; idx<n; idx++ )
	    setOutputValue( out, 0, idx, z0,
			    getInputValue(*inp_,dataidx_,idx,z0) );
	return true;
    }
protected:
    RecordAttr( Desc& d ) : OneInput(d)
    {
	if ( !isOK() ) return;
	const BoolParam* bp =
		static_cast<const BoolParam*>( d.getValParam("parallel") );
	// An unset parameter falls back on the default registered in initClass().
	parallel_ = bp->isSet() ? bp->getBoolValue()
				: bp->getDefaultBoolValue();
    }
    bool parallel_ = true;
};
mAttribCreateInstance( RecordAttr )


class AddAttr : public Provider
{
public:
    static Provider* createInstance( Desc& );
    static void initClass()
    {
	Desc* d = new Desc( "TestAdd" );
	d->ref();
	d->addInput( InputSpec("First",true) );
	d->addInput( InputSpec("Second",true) );
	d->addOutputDataType( 7 );
	PF().addDesc( d, createInstance );
	d->unRef();
    }
    bool allowParallelComputation() const override { return true; }
    // Both inputs are read at the same relative position; if either has no data there, the
    // position fails.
    bool getInputData( const BinID& relpos, int ) override
    {
	a_ = inputs_[0]->getData( relpos );
	b_ = inputs_[1]->getData( relpos );
	return a_ && b_;
    }
    bool computeData( const DataHolder& out, const BinID&, int z0, int n,
		      int ) const override
    {
	// Each input has its own data index, as the two may deliver different outputs.
	for ( int idx=0; idx<n; idx++ )
	    setOutputValue( out, 0, idx, z0,
		    getInputValue(*a_,getDataIndex(0),idx,z0)
		  + getInputValue(*b_,getDataIndex(1),idx,z0) );
	return true;
    }
protected:
    AddAttr( Desc& d ) : Provider(d) {}
    const DataHolder*	a_ = nullptr;
    const DataHolder*	b_ = nullptr;
};
mAttribCreateInstance( AddAttr )


void initTestProviders()
{
    AddAttr::initClass();
    CopyAttr::initClass();
    MultiAttr::initClass();
    StepoutAttr::initClass();
    MarginAttr::initClass();
    RecordAttr::initClass();
}

} // namespace AttrTest
