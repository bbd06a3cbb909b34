#pragma once
// Stored data for the engine: the source interface the stored-data leaf
// reads through, the openers that make sources from a data set id, and an
// in-memory data set kept in a process-wide registry (tests, the test panel,
// results computed to memory).

#include "attribprovider.h"
#include "trckeysampling.h"
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace Attrib
{

// Traces of one stored volume or 2D data set. One per reader; a source is
// used by one thread at a time.
class mExpAttrib StoredTraceSource
{
public:
    virtual		~StoredTraceSource()		{}
    virtual bool	isOK() const			= 0;
    virtual uiString	errMsg() const		{ return uiString(); }
    virtual bool	is2D() const			= 0;
    virtual int		nrComponents() const		= 0;
    virtual void	getComponentNames(BufferStringSet&) const;
    // Z sampling of the stored traces.
    virtual StepInterval<float> zSampling() const	= 0;
    // 3D: the stored area.
    virtual TrcKeySampling horSampling() const		= 0;
    // 2D: the lines and their trace ranges.
    virtual void	getGeomIDs(TypeSet<Pos::GeomID>&) const		{}
    virtual bool	getTrcRange(Pos::GeomID,StepInterval<int>&) const
			{ return false; }
    // All components of a trace, component after component (nrComponents()
    // times the number of Z samples); false for a missing trace.
    virtual bool	getTrace(const TrcKey&,TypeSet<float>&)		= 0;
    // The samples of a component where the source holds them in memory
    // (valid while the source lives); null: use getTrace.
    virtual const float* traceData(const TrcKey&,int comp) const
			{ return nullptr; }
};


// Makes a source for a data set id (text form), or null when the id is not
// its kind (errmsg empty) or cannot be opened (errmsg set).
typedef std::function<StoredTraceSource*(const char* id,uiString& errmsg)>
							StoredSourceOpener;

class mExpAttrib StoredSources
{
public:
    static void		addOpener(const char* name,const StoredSourceOpener&);
    // First opener that knows the id.
    static StoredTraceSource* open(const char* id,uiString& errmsg);
};


// A volume or a set of 2D lines in memory: samples of every component on one
// Z sampling, with a present flag per trace.
class mExpAttrib MemSeisData : public RefCount::Referenced
{
public:
    // 3D
			MemSeisData(const TrcKeySampling&,
				    const StepInterval<float>& zs,
				    int nrcomps=1);
    // 2D: lines added with addLine
			MemSeisData(const StepInterval<float>& zs,
				    int nrcomps=1);
			MemSeisData(const MemSeisData&) = delete;
    MemSeisData&	operator=(const MemSeisData&) = delete;

    bool		is2D() const		{ return is2d_; }
    int			nrComponents() const	{ return nrcomps_; }
    int			nrZ() const		{ return zs_.nrSteps()+1; }
    const StepInterval<float>& zSampling() const	{ return zs_; }
    const TrcKeySampling& horSampling() const	{ return hs_; }
    BufferStringSet&	componentNames()	{ return compnms_; }
    const BufferStringSet& componentNames() const { return compnms_; }

    void		addLine(Pos::GeomID,const StepInterval<int>& trcrg);
    void		getGeomIDs(TypeSet<Pos::GeomID>&) const;
    bool		getTrcRange(Pos::GeomID,StepInterval<int>&) const;

    // Samples of one component of a trace; null outside the data.
    float*		trace(const TrcKey&,int comp=0);
    const float*	trace(const TrcKey&,int comp=0) const;
    // New traces are present; a missing trace reads as absent.
    bool		isPresent(const TrcKey&) const;
    void		setPresent(const TrcKey&,bool yn);
    void		setAll(float);
    void		setAllPresent(bool);
    od_int64		nrTraces() const;
    od_int64		nrPresent() const;
    bool		isPresent( od_int64 trcidx ) const
			{ return trcidx>=0 && trcidx<nrTraces()
			      && present_[trcidx]; }
    // Every component of trace number trcidx.
    void		setTrace(od_int64 trcidx,float);

    // The registry: data sets by id, kept referenced until removed.
    static void		add(const char* id,MemSeisData*);
    static RefMan<MemSeisData> find(const char* id);
    static bool		remove(const char* id);
    static BufferString	memID( const char* nm )
			{ return BufferString( "mem:", nm ); }

protected:
			~MemSeisData();
    struct Line
    {
	Pos::GeomID		geomid_;
	StepInterval<int>	trcrg_;
	od_int64		offset_;	// first trace index
    };
    bool		is2d_;
    int			nrcomps_;
    TrcKeySampling	hs_;
    StepInterval<float>	zs_;
    std::vector<Line>	lines_;
    float*		data_ = nullptr;
    size_t		datasz_ = 0;	// allocated floats
    bool		mapped_ = false;
    std::vector<char>	present_;
    BufferStringSet	compnms_;

    od_int64		traceIndex(const TrcKey&) const;
    void		resize(od_int64 nrtrcs);
};


// The leaf provider: the description's "id" names the data set; its outputs
// are the data's components and its reference step the data's Z step.
class mExpAttrib StorageProvider : public Provider
{
public:
    static Provider*	createInstance(Desc&);
    // As createInstance, with the reason when it fails.
    static Provider*	create(Desc&,uiString& errmsg);

    void		getCompNames(BufferStringSet&) const override;
    BinID		getStepoutStep() const override;
    StoredTraceSource*	source()		{ return source_; }
    const StoredTraceSource* source() const	{ return source_; }

protected:
			StorageProvider(Desc&);
			~StorageProvider();
    DataHolder*		computeAt(const BinID&) override;

    StoredTraceSource*	source_ = nullptr;
    StepInterval<float>	zs_;
    int			firstidx_ = 0;	// absolute index of stored sample 0
    TypeSet<float>	buf_;
    std::vector<const float*> trcs_;
};

} // namespace Attrib
