/*
 * Holds named polylines, the sets that own them and the declarations for their storage. A set
 * keeps raw pointers: addLine takes a heap-allocated line, and removing it, emptying the set,
 * assigning over it or destroying it deletes the line. Pointers obtained through get or lines()
 * last no longer than that. Indices go straight to the containers, so callers keep them in range.
 */
#pragma once
// Random lines: named polylines of inline/crossline nodes with a Z range.

#include "geommod.h"
#include "iopar.h"
#include "posidxpair.h"
#include "ranges.h"
#include "typeset.h"
#include "uistring.h"

class IOObj;

namespace Geometry
{

class mExpGeo RandomLine
{
public:
			RandomLine( const char* nm=nullptr ) : name_(nm) {}
    const BufferString&	name() const		{ return name_; }
    void		setName( const char* nm ) { name_ = nm; }
    int			nrNodes() const		{ return nodes_.size(); }
    const BinID&	nodePosition( int i ) const { return nodes_[i]; }
    void		addNode( const BinID& b )	{ nodes_.add( b ); }
    void		insertNode( int i, const BinID& b )
			{ nodes_.insert( i, b ); }
    void		setNodePosition( int i, const BinID& b )
			{ nodes_[i] = b; }
    void		removeNode( int i )	{ nodes_.removeSingle( i ); }
    const TypeSet<BinID>& nodes() const		{ return nodes_; }
    const Interval<float>& zRange() const	{ return zrg_; }
    void		setZRange( const Interval<float>& r ) { zrg_ = r; }

protected:
    BufferString	name_;
    TypeSet<BinID>	nodes_;
    Interval<float>	zrg_;
};


class mExpGeo RandomLineSet
{
public:
			RandomLineSet()		{}
			// Copying duplicates each line, so both sets can delete their own.
			RandomLineSet( const RandomLineSet& );
    RandomLineSet&	operator=(const RandomLineSet&);
			~RandomLineSet();

    int			size() const		{ return lines_.size(); }
    bool		isEmpty() const		{ return lines_.isEmpty(); }
    const ObjectSet<RandomLine>& lines() const	{ return lines_; }
    RandomLine*		get( int i )		{ return lines_[i]; }
    const RandomLine*	get( int i ) const	{ return lines_[i]; }
    // Takes over the line.
    void		addLine( RandomLine* rl )	{ lines_.add( rl ); }
    // removeSingle hands back the pointer it takes out of the list; the delete then frees the
    // line.
    void		removeLine( int i )
			{ delete lines_.removeSingle( i ); }
    // Deletes the lines only; the parameters in pars_ stay.
    void		setEmpty()		{ deepErase( lines_ ); }
    IOPar&		pars()			{ return pars_; }
    const IOPar&	pars() const		{ return pars_; }

protected:
    // Owned pointers: a line may be in one set only, or it would be deleted twice.
    ObjectSet<RandomLine> lines_;
    IOPar		pars_;
};

} // namespace Geometry


class mExpGeo RandomLineSetTranslator
{ mODTextTranslationClass(RandomLineSetTranslator)
public:
    // The failure text names the object and the file.
    static bool		retrieve(Geometry::RandomLineSet&,const IOObj*,
				 uiString& err);
    static bool		store(const Geometry::RandomLineSet&,const IOObj*,
			      uiString& err);
};
