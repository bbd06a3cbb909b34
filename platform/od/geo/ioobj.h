#pragma once
// Data-store entries and the contexts that select them.

#include "geommod.h"
#include "iopar.h"
#include "multiid.h"

// One object in the survey's data store. "Type" and other keys in pars().
class mExpGeo IOObj
{
public:
			IOObj( const MultiID& key, const char* nm,
			       const char* group, const char* translator,
			       const char* fnm )
			    : key_(key), name_(nm), group_(group)
			    , translator_(translator), fnm_(fnm)	{}
    virtual		~IOObj()	{}
    IOObj*		clone() const	{ return new IOObj( *this ); }

    const MultiID&	key() const		{ return key_; }
    const BufferString&	name() const		{ return name_; }
    void		setName( const char* nm ) { name_ = nm; }
    const BufferString&	group() const		{ return group_; }
    const BufferString&	translator() const	{ return translator_; }
    // Relative to the object kind's folder, or absolute.
    const BufferString&	fileName() const	{ return fnm_; }
    void		setFileName( const char* f ) { fnm_ = f; }
    BufferString	mainFileName() const;
    BufferString	fullUserExpr() const	{ return mainFileName(); }
    bool		implExists( bool forread=true ) const;
    IOPar&		pars()			{ return pars_; }
    const IOPar&	pars() const		{ return pars_; }
    // The kind's folder: <survey>/<dir>.
    BufferString	dirName() const;

protected:
    MultiID		key_;
    BufferString	name_;
    BufferString	group_;
    BufferString	translator_;
    BufferString	fnm_;
    IOPar		pars_;
};


class mExpGeo IOObjContext
{
public:
    // Standard folders; the group part of a MultiID is 100010 + 10 * type.
    enum StdSelType	{ Seis=0, Surf=1, Loc=2, Feat=3, WllInf=4, NLA=5,
			  Misc=6, Attr=7, Mdl=8, Geom=9 };
    struct StdDirData
    {
	int		id_;
	const char*	dirname_;
	const char*	desc_;
    };
    static const StdDirData* getStdDirData(int stdseltype);
    static int		nrStdDirs()	{ return 10; }

			IOObjContext( const char* trgroup=nullptr,
				      StdSelType st=Misc )
			    : trgroup_(trgroup), stdseltype_(st)	{}

    MultiID		getSelKey() const
			{ return MultiID( getStdDirData(stdseltype_)->id_, 0 ); }
    // Entry of this kind and satisfying toselect_.require_.
    bool		validIOObj(const IOObj&) const;

    BufferString	trgroup_;	// translator group name
    StdSelType		stdseltype_;
    bool		forread_ = true;
    BufferString	deftransl_ = "Orv";
    BufferString	ext_;		// file extension of new entries
    struct Select
    {
	IOPar		require_;	// e.g. "Type" = "Polygon"
	IOPar		dontallow_;
    }			toselect_;
};


class mExpGeo CtxtIOObj
{
public:
			CtxtIOObj( const IOObjContext& ctxt, IOObj* o=nullptr )
			    : ctxt_(ctxt), ioobj_(o)	{}
			CtxtIOObj( const CtxtIOObj& o )
			    : ctxt_(o.ctxt_), ioobj_(o.ioobj_ ? o.ioobj_->clone()
							      : nullptr)
			    , name_(o.name_)	{}
			~CtxtIOObj()		{ delete ioobj_; }
    CtxtIOObj&		operator=( const CtxtIOObj& ) = delete;
    void		setObj( IOObj* o )	{ delete ioobj_; ioobj_ = o; }
    void		setName( const char* nm ) { name_ = nm; }
    const BufferString&	name() const		{ return name_; }

    IOObjContext	ctxt_;
    IOObj*		ioobj_;
    BufferString	name_;
};


// The translator groups of the object kinds, each with its context.
#define mDeclTranslatorGroup(clss) \
class mExpGeo clss##TranslatorGroup \
{ \
public: \
    static const IOObjContext&	ioContext(); \
    static const char*		sGroupName(); \
};

mDeclTranslatorGroup(SeisTrc)		// 3D seismic volumes
mDeclTranslatorGroup(SeisTrc2D)		// 2D line data sets
mDeclTranslatorGroup(EMHorizon3D)
mDeclTranslatorGroup(EMHorizon2D)
mDeclTranslatorGroup(EMFault3D)
mDeclTranslatorGroup(EMFaultStickSet)
mDeclTranslatorGroup(PickSet)
mDeclTranslatorGroup(Well)
mDeclTranslatorGroup(RandomLineSet)
mDeclTranslatorGroup(SurvGeom2D)	// 2D line geometries
mDeclTranslatorGroup(AttribDescSet)
