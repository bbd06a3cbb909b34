#pragma once
// 3D horizons: a Z grid on the inline/crossline lattice with named
// attributes (aux data) per node.

#include "arraynd.h"
#include "emobject.h"
#include "emsurfaceiodata.h"
#include "coord.h"
#include "posinfo.h"
#include "ranges.h"
#include "trckeysampling.h"

namespace Geometry
{

// A grid of Z values with its first node and its (possibly negative) steps.
// Knots outside the grid and in holes are undefined.
class mExpGeo BinIDSurface
{
public:
			BinIDSurface()				{}
			BinIDSurface( const BinIDSurface& );
			BinIDSurface( BinIDSurface&& ) noexcept;
    BinIDSurface&	operator=(const BinIDSurface&);
    BinIDSurface&	operator=(BinIDSurface&&) noexcept;
			~BinIDSurface();

    // Takes over the array, or copies it.
    void		setArray(const BinID& start,const BinID& step,
				 Array2D<float>*,bool takeover);
    const Array2D<float>* getArray() const	{ return arr_; }
    Array2D<float>*	getArray()		{ return arr_; }
    bool		isEmpty() const
			{ return !arr_ || arr_->info().totalSize() == 0; }

    StepInterval<int>	rowRange() const;
    StepInterval<int>	colRange() const;
    const BinID&	start() const		{ return start_; }
    const BinID&	step() const		{ return step_; }

    // Array position of a node; false when not on the grid.
    bool		getIndex(const RowCol&,int& i,int& j) const;
    float		getZ(const RowCol&) const;
    bool		setZ(const RowCol&,float);
    // (X, Y, Z) of the node; the flag is not used.
    Coord3		getKnot(const RowCol&,bool computeifudf=false) const;
    bool		setKnot( const RowCol& rc, const Coord3& c )
			{ return setZ( rc, float(c.z) ); }
    // Grows the grid (on its lattice) to hold the node; false when the
    // node is not on the lattice.
    bool		expandWithUdf(const RowCol&);

protected:
    BinID		start_;
    BinID		step_ = BinID(1,1);
    Array2D<float>*	arr_ = nullptr;
};

} // namespace Geometry


namespace EM
{
class Horizon3D;

class mExpGeo Horizon3DGeometry
{
public:
			Horizon3DGeometry()		{}
    // Null while the horizon has no grid.
    Geometry::BinIDSurface* geometryElement()
			{ return surf_.isEmpty() ? nullptr : &surf_; }
    const Geometry::BinIDSurface* geometryElement() const
			{ return surf_.isEmpty() ? nullptr : &surf_; }
    Geometry::BinIDSurface& surface()		{ return surf_; }
    const Geometry::BinIDSurface& surface() const { return surf_; }
    StepInterval<int>	rowRange() const	{ return surf_.rowRange(); }
    StepInterval<int>	colRange() const	{ return surf_.colRange(); }
    StepInterval<int>	colRange( int ) const	{ return surf_.colRange(); }

    // Reads the stored grid of the horizon's key within the selection (and
    // the chosen attributes); null when the horizon has no key.
    Executor*		loader(const SurfaceIODataSelection* sel=nullptr);

protected:
    friend class	Horizon3D;
    Geometry::BinIDSurface surf_;
    Horizon3D*		hor_ = nullptr;
};


// Attribute values per horizon node, each on its own grid.
class mExpGeo SurfaceAuxData
{ mODTextTranslationClass(SurfaceAuxData)
public:
			SurfaceAuxData( Horizon3D& h ) : hor_(h)	{}
			~SurfaceAuxData();

    int			nrAuxData() const	{ return names_.size(); }
    const char*		auxDataName(int) const;
    int			auxDataIndex(const char*) const;
    bool		hasAuxDataName( const char* nm ) const
			{ return auxDataIndex(nm) >= 0; }
    // A new attribute on the horizon's current grid (or the existing one of
    // that name); its index.
    int			addAuxData(const char* name);
    void		removeAuxData(int);
    void		removeAll();
    float		getAuxDataVal(int idx,const TrcKey&) const;
    float		getAuxDataVal( int idx, const BinID& b ) const
			{ return getAuxDataVal( idx, TrcKey(b) ); }
    bool		setAuxDataVal(int idx,const TrcKey&,float);
    // Loads the stored attribute of that name; null when the horizon has no
    // stored object.
    Executor*		auxDataLoader(const char* name);
    Executor*		auxDataLoader(int storedidx);
    const Geometry::BinIDSurface* auxGrid(int idx) const;

    // Used by the loader.
    void		setAuxData(const char* name,const Geometry::BinIDSurface&);
    void		setAuxData(const char* name,Geometry::BinIDSurface&&);

protected:
    Horizon3D&		hor_;
    BufferStringSet	names_;
    ObjectSet<Geometry::BinIDSurface> grids_;
};


class mExpGeo Horizon3D : public EMObject
{ mODTextTranslationClass(Horizon3D)
public:
    static const char*	typeStr();
    static uiString	userTypeStr()	{ return tr("3D Horizon"); }
    const char*		getTypeStr() const override	{ return typeStr(); }
    uiString		getUserTypeStr() const override
						{ return userTypeStr(); }
    bool		isEmpty() const override;

    // A new horizon (no reference taken) with the same Z at every node of
    // the sampling; null for an empty or too large sampling.
    static Horizon3D*	createWithConstZ(float z,const TrcKeySampling&);

    Horizon3DGeometry&	geometry()		{ return geom_; }
    const Horizon3DGeometry& geometry() const	{ return geom_; }
    // The grid's sampling with positive steps; empty without a grid.
    TrcKeySampling	range() const;

    float		getZ(const BinID&) const;
    float		getZ( const TrcKey& tk ) const
			{ return getZ( tk.binID() ); }
    // Grows the grid when needed; false off the grid's lattice.
    bool		setZ(const BinID&,float z,bool addtohistory=false);
    bool		setZ( const TrcKey& tk, float z, bool hist=false )
			{ return setZ( tk.binID(), z, hist ); }
    Coord3		getPos( const BinID& b ) const
			{ return geom_.surf_.getKnot( b ); }

    // A copy of the Z grid (caller owns), null without a grid.
    Array2D<float>*	createArray2D() const;
    bool		setArray2D(Array2D<float>*,const BinID& origin,
				   const BinID& step,bool takeover);

    SurfaceAuxData	auxdata;

    bool		fillStored(IOPar&,std::string&,uiString&) const override;
    bool		useStored(const IOPar&,const std::string&,
				  uiString&) override;
    const char*		fileType() const override	{ return "Horizon3D"; }
    bool		hasPayload() const override	{ return true; }
    // Reads part of the stored object (geometry and chosen attributes).
    bool		useStoredPart(const IOPar&,const std::string&,
				      const SurfaceIODataSelection*,
				      bool withgeom,const BufferStringSet& aux,
				      uiString&);

			Horizon3D();
protected:
			~Horizon3D();
    Horizon3DGeometry	geom_;
};

} // namespace EM
