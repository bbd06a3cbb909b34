#pragma once
#include <mutex>
#include <vector>
// The attribute engine: computes one output of a description set over a 3D
// volume (a TrcKeyZSampling) or over 2D lines, and hands the traces, in
// position order, to an output sink (a new data set in the data store, or a
// data set in memory). Positions are spread over several independent
// provider trees (one createInstance per tree); with one tree, computeData
// of a parallel attribute is split into sample chunks instead.
//
// A run that is cancelled or fails discards its output: nothing half-made
// is left behind.

#include "attribdescset.h"
#include "attribstorage.h"
#include "arraynd.h"
#include "task.h"

namespace Attrib
{

class mExpAttrib OutputSink
{
public:
    struct Setup
    {
	bool			is2d_ = false;
	TrcKeySampling		hsamp_;		// 3D
	TypeSet<Pos::GeomID>	geomids_;	// 2D
	TypeSet<StepInterval<int>> trcrgs_;	// 2D, one per line
	StepInterval<float>	zsamp_;
	BufferString		compname_;
    };
    virtual		~OutputSink()		{}
    virtual bool	init(const Setup&,uiString& errmsg)		= 0;
    // Traces come in position order, one call at a time; absent positions
    // are skipped.
    virtual bool	put(const TrcKey&,const float* vals,int nrsamples,
			    uiString& errmsg)				= 0;
    // True: put() may be called from several threads at once, for
    // different traces, in any order.
    virtual bool	putsInAnyOrder() const		{ return false; }
    // Makes the result available.
    virtual bool	finish(uiString& errmsg)			= 0;
    // Leaves nothing behind.
    virtual void	discard()					= 0;
};


// Into a MemSeisData, registered under its id by finish() only.
class mExpAttrib MemOutputSink : public OutputSink
{
public:
			MemOutputSink( const char* id ) : id_(id)	{}
    bool		init(const Setup&,uiString&) override;
    bool		put(const TrcKey&,const float*,int,uiString&) override;
    bool		putsInAnyOrder() const override	{ return true; }
    bool		finish(uiString&) override;
    void		discard() override	{ data_ = nullptr; }
    MemSeisData*	data()			{ return data_.ptr(); }
protected:
    BufferString	id_;
    RefMan<MemSeisData>	data_;
};


class mExpAttrib Engine : public Task
{
public:
			Engine(const DescSet&,const DescID& target);
			~Engine();

    // 3D: area and Z (default: the first stored input's).
    void		setSampling( const TrcKeyZSampling& tkzs )
			{ tkzs_ = tkzs; hassampling_ = true; }
    // 2D: a line to compute, with an optional trace range (default: the
    // stored input's); no line given: every line of the stored input.
    void		addLine(Pos::GeomID,const StepInterval<int>* trcrg=nullptr);
    void		setZRange( const StepInterval<float>& zr )
			{ zrg_ = zr; haszrg_ = true; }
    // Takes ownership.
    void		setOutput(OutputSink*);
    // 0: the platform's number of threads.
    void		setNrThreads( int n )		{ nrthreads_ = n; }
    // 0: one tree per thread when there are enough positions, else one.
    void		setNrProviderTrees( int n )	{ nrtrees_ = n; }

    bool		execute() override;
    uiString		uiMessage() const override;
    uiString		uiNrDoneText() const override
			{ return uiString("Traces done"); }
    od_int64		nrDone() const override		{ return nrdone_; }
    od_int64		totalNr() const override	{ return totalnr_; }
    const uiString&	errMsg() const			{ return errmsg_; }
    od_int64		nrFailedPositions() const	{ return nrfailed_; }
    const StepInterval<float>& outputZSampling() const	{ return outzs_; }
    int			nrTreesUsed() const		{ return treesused_; }

    // One position, every output of the description: an outputs x samples
    // array over the Z range snapped to the reference grid (zout). The
    // caller owns the array. False with a message when it cannot be done.
    static bool		computeTrace(const DescSet&,const DescID&,
				     const TrcKey&,
				     const StepInterval<float>& zrg,
				     Array2DImpl<float>*& result,
				     StepInterval<float>& zout,
				     uiString& errmsg);

    // The values of the target and of every description it takes input
    // from (Desc::checkValues): what execute() refuses, told before any
    // output is made.
    static bool		checkValues(const DescSet&,const DescID& target,
				    uiString& errmsg);

    struct Tree;
    // A stop also reaches the providers of a running computation.
    void		controlWork(Control) override;
protected:
    DescSet		ds_;
    DescID		target_;
    TrcKeyZSampling	tkzs_;
    bool		hassampling_ = false;
    StepInterval<float>	zrg_;
    bool		haszrg_ = false;
    TypeSet<Pos::GeomID> geomids_;
    TypeSet<StepInterval<int>> trcrgs_;
    TypeSet<char>	hastrcrg_;
    OutputSink*		sink_ = nullptr;
    int			nrthreads_ = 0;
    int			nrtrees_ = 0;
    int			treesused_ = 0;
    // Counted by every thread: a cache line of their own, so the members
    // read per trace around them are not fetched again after each count.
    alignas(64) std::atomic<od_int64> nrdone_ = 0;
    std::atomic<od_int64> nrfailed_ = 0;
    alignas(64) od_int64 totalnr_ = 0;
    uiString		errmsg_;
    StepInterval<float>	outzs_;
    std::mutex		liveLock_;
    std::vector<Tree*>*	livetrees_ = nullptr;	// while doRun() runs

    bool		doRun();
    bool		runPositions(std::vector<Tree*>&,Pos::GeomID,
				     const TrcKeySampling*,
				     const StepInterval<int>*,int z0,int nz);
};

} // namespace Attrib
