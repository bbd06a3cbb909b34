#pragma once
// The base of every attribute computation. The engine makes one provider
// per description of a computation (through the attribute's createInstance,
// or the stored-data leaf), connects the inputs and then, per position,
// calls getInputData once and computeData on one or more disjoint sample
// ranges (several at once when allowParallelComputation() is true).
//
// Positions: 3D (inline, crossline); 2D (line id, trace number), where the
// inline part of a relative position is always 0. Sample indices are
// absolute on the reference grid: Z = index * getRefStep().

#include "attribdataholder.h"
#include "attribdesc.h"
#include "posinfo.h"
#include <unordered_map>

namespace Attrib
{

class mExpAttrib Provider : public RefCount::Referenced
{
public:
    // Virtual operations in the host's slot order.
    virtual bool	isOK() const		{ return isok_; }
    virtual void	getCompNames(BufferStringSet&) const;
    // The result is a hint only ("all outputs wanted").
    virtual bool	prepPriorToOutputSetup()	{ return false; }
    virtual bool	prepPriorToBoundsCalc()		{ return true; }
    // 3D: once before the positions; 2D: once per line, the line set.
    virtual bool	prepareForComputeData()		{ return true; }
    virtual bool	getInputData(const BinID& relpos,int zintvidx);
    virtual bool	computeData(const DataHolder& output,
				    const BinID& relpos,int z0,int nrsamples,
				    int threadidx) const;
    virtual bool	allowParallelComputation() const { return false; }
    // True when computeData sets every sample of the enabled outputs in
    // the range it is given (1e30 where it has no value, as the block
    // accessors do): new output holders then skip their undefined fill.
    virtual bool	setsEverySample() const		{ return false; }
    // Asked from another thread when the run is stopped: a provider that
    // waits on something outside (a script) should stop waiting.
    virtual void	stopComputation()		{}
    // Not empty once a failure ends the whole computation (a script that
    // died): the engine then stops the run with this message instead of
    // going on without results.
    virtual uiString	fatalError() const		{ return uiString(); }
    // Null: none.
    virtual const BinID* desStepout(int input,int output) const
			{ return nullptr; }
    virtual const Interval<int>* desZSampMargin(int input,int output) const
			{ return nullptr; }

    // The holder at the current position + relpos (computed once and kept
    // while the engine's positions are in reach); null when the trace is
    // missing or its computation failed.
    virtual const DataHolder* getData(const BinID& relpos,int idx=0);
    // (inline, crossline) index step of the data; 2D (1, trace step).
    virtual BinID	getStepoutStep() const;

    Desc&		getDesc()		{ return desc_; }
    const Desc&		getDesc() const		{ return desc_; }
    const uiString&	errMsg() const		{ return errmsg_; }

    int			nrInputs() const	{ return inputs_.size(); }
    void		setInput(int input,Provider*);
    Provider*		getInput( int i )	{ return inputs_.validIdx(i)
							? inputs_[i] : nullptr; }
    // The series index in input i's holders: the output its description
    // selected.
    int			getDataIndex( int input ) const
			{ return dataidxs_.validIdx(input) ? dataidxs_[input]
							   : -1; }

    // Sample i of the call (z0 first) read from / written to a holder;
    // 1e30 (or nothing written) outside the holder or for a null series.
    static inline float	getInputValue(const DataHolder&,int dataidx,
				      int sampleidx,int z0);
    static inline void	setOutputValue(const DataHolder&,int outidx,
				       int sampleidx,int z0,float val);
    // The same for a run of nrsamples samples at once (z0 first): the
    // bounds and the undefined parts are settled once per run, the part
    // inside the holder is a plain copy. The way to move runs of samples.
    static void		getInputValues(const DataHolder&,int dataidx,
				       int z0,int nrsamples,float* vals);
    static void		setOutputValues(const DataHolder&,int outidx,
					int z0,int nrsamples,const float* vals);
    // A run of input samples into an output unchanged, without a buffer.
    static void		copyInputValues(const DataHolder& input,int dataidx,
					const DataHolder& output,int outidx,
					int z0,int nrsamples);

    bool		is2D() const		{ return is2d_; }
    bool		zIsTime() const		{ return zistime_; }
    // Display factor of Z: 1000 in time, 1 in depth.
    float		zFactor() const		{ return zfactor_; }
    float		getRefStep() const	{ return refstep_; }
    int			nrOutputs() const	{ return desc_.nrOutputs(); }
    bool		isOutputEnabled( int out ) const
			{ return outputinterest_.validIdx(out)
			      && outputinterest_[out]; }
    BinID		getCurrentPosition() const	{ return curpos_; }
    Pos::GeomID		getGeomID() const	{ return geomid_; }
    // XY distance per inline (crossline) number.
    float		inldist() const;
    float		crldist() const;
    // Dips: microseconds per metre in time, mm per metre in depth.
    float		dipFactor() const	{ return zistime_ ? 1e6f : 1e3f; }

    // Set up by the engine -------------------------------------------------
    void		enableOutput(int out,bool yn=true);
    void		enableAllOutputs();
    void		setCurrentPosition( const BinID& b ) { curpos_ = b; }
    virtual void	setRefStep( float s )	{ if ( s > 0 ) refstep_ = s; }
    void		setGeomID( Pos::GeomID g ) { geomid_ = g; }
    // Absolute sample range the consumers need; grows.
    void		includeNeeded(const Interval<int>&);
    const Interval<int>& neededSamples() const	{ return needed_; }
    void		resetNeeded()		{ needed_ = Interval<int>(); }
    // How far from the engine's position consumers may ask (BinID units).
    void		includeReach(const BinID&);
    const BinID&	reach() const		{ return reach_; }
    // Threads one computeData split may use (1: one call per position).
    void		setNrComputeThreads( int n ) { nrcompthreads_ = n<1?1:n; }
    static int		minChunkSize()		{ return 64; }
    // Drops kept holders out of reach of the engine's position.
    void		purgeCache(const BinID& enginepos);
    void		clearCache();
    // A new holder for the position, owned by the caller; not kept. Hand
    // it back with releaseHolder when done.
    DataHolder*		computeTrace(const BinID& pos);
    // Keeps the holder for re-use (or deletes it).
    void		releaseHolder(DataHolder*);

protected:
			Provider(Desc&);
			~Provider();

    // The holder of an absolute position: getInputData, then computeData
    // on the needed samples (in chunks when allowed). Null on failure.
    virtual DataHolder*	computeAt(const BinID& pos);
    // Undefined-filled unless told the caller writes every sample.
    DataHolder*		newOutputHolder(bool fill=true);
    // A holder of views over the needed samples, to be pointed at them
    // (setView); null series for the outputs not enabled.
    DataHolder*		newViewHolder();
    bool		runComputeData(const DataHolder&,const BinID& relpos,
				       int z0,int nrsamples) const;

    Desc&		desc_;
    ObjectSet<Provider>	inputs_;
    TypeSet<int>	dataidxs_;
    TypeSet<char>	outputinterest_;
    bool		isok_ = true;
    uiString		errmsg_;
    bool		is2d_;
    bool		zistime_;
    float		zfactor_;
    float		refstep_;
    BinID		curpos_;
    Pos::GeomID		geomid_;
    Interval<int>	needed_;
    BinID		reach_ = BinID(0,0);
    int			nrcompthreads_ = 1;
    std::unordered_map<BinID,DataHolder*> cache_;
    ObjectSet<DataHolder> spare_;
    ObjectSet<DataHolder> spareviews_;
};


inline float Provider::getInputValue( const DataHolder& h, int dataidx,
				      int sampleidx, int z0 )
{ return h.value( dataidx, z0 - h.z0_ + sampleidx ); }

inline void Provider::setOutputValue( const DataHolder& h, int outidx,
				      int sampleidx, int z0, float val )
{
    const int idx = z0 - h.z0_ + sampleidx;
    const TypeSet<float*>& arrs = h.arrays();
    if ( unsigned(idx) >= unsigned(h.nrsamples_)
      || unsigned(outidx) >= unsigned(arrs.size()) )
	return;
    float* arr = arrs[outidx];
    if ( arr ) arr[idx] = val;
}

} // namespace Attrib

// createInstance of the attribute classes: the provider is kept only when
// it is OK, and returned without a reference held.
#define mAttribCreateInstance(clss) \
    Attrib::Provider* clss::createInstance( Attrib::Desc& desc ) \
    { \
	clss* res = new clss( desc ); \
	res->ref(); \
	if ( !res->isOK() ) \
	    { res->unRef(); return nullptr; } \
	res->unRefNoDelete(); \
	return res; \
    }
