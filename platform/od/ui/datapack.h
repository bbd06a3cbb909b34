#pragma once
// Data packs: reference-counted data with a name, kept by the pack manager
// under an id; flat packs hold a 2D array with the positions of both axes.

#include "uimod.h"
#include "arraynd.h"
#include "bufstring.h"
#include "ranges.h"
#include "refcount.h"
#include <memory>
#include <vector>

class mExpUi DataPack : public RefCount::Referenced
{
public:
    typedef int		ID;
    class FullID
    {
    public:
			FullID( int mgrid=mUdf(int), int packid=mUdf(int) )
			    : mgrid_(mgrid), packid_(packid)	{}
	bool		isUdf() const	{ return mIsUdf(packid_); }
	bool		isValid() const	{ return !isUdf(); }
	int		mgrID() const	{ return mgrid_; }
	ID		packID() const	{ return packid_; }
	bool		operator==( const FullID& o ) const
			{ return mgrid_==o.mgrid_ && packid_==o.packid_; }
    protected:
	int		mgrid_, packid_;
    };

			DataPack(const char* category);
    const BufferString&	name() const		{ return name_; }
    void		setName( const char* nm ) { name_ = nm; }
    const BufferString&	category() const	{ return category_; }
    ID			id() const		{ return id_; }
    FullID		fullID() const		{ return FullID( 1, id_ ); }

protected:
    virtual		~DataPack()		{}
    BufferString	name_;
    BufferString	category_;
    ID			id_;
};


class mExpUi FlatPosData
{
public:
    // Start and step of the axis (x1: first array index, x2: second).
    void		setRange(bool x1,const StepInterval<double>&);
    const StepInterval<double>& range( bool x1 ) const
			{ return x1 ? x1rg_ : x2rg_; }
    double		position(bool x1,int idx) const;
protected:
    StepInterval<double> x1rg_ = StepInterval<double>(0,0,1);
    StepInterval<double> x2rg_ = StepInterval<double>(0,0,1);
};


class mExpUi FlatDataPack : public DataPack
{
public:
			// Takes the array.
			FlatDataPack(const char* category,Array2D<float>*);
    Array2D<float>&	data()			{ return *arr_; }
    const Array2D<float>& data() const		{ return *arr_; }
    FlatPosData&	posData()		{ return posdata_; }
    const FlatPosData&	posData() const		{ return posdata_; }
    // The axis names.
    BufferString	dimName( bool x1 ) const { return x1 ? x1nm_ : x2nm_; }
    void		setDimNames( const char* a, const char* b )
			{ x1nm_ = a; x2nm_ = b; }
protected:
			~FlatDataPack();
    std::unique_ptr<Array2D<float>> arr_;
    FlatPosData		posdata_;
    BufferString	x1nm_, x2nm_;
};


// Holds a reference to each pack added; packs are looked up by id.
class mExpUi DataPackMgr
{
public:
			~DataPackMgr();
    DataPack::ID	add(DataPack*);
    // Null when absent; no reference taken for the caller.
    DataPack*		get(DataPack::ID) const;
    DataPack*		get( const DataPack::FullID& fid ) const
			{ return get( fid.packID() ); }
    void		release(DataPack::ID);
    int			size() const	{ return int(packs_.size()); }
protected:
    std::vector<DataPack*> packs_;
};

mGlobal(Ui) DataPackMgr& DPM();
