#pragma once
// Pick sets: located points with display settings. Polygons and polylines
// are pick sets whose entry holds "Type" = "Polygon"; the connection tells
// them apart.

#include "callback.h"
#include "color.h"
#include "coord.h"
#include "geommod.h"
#include "iopar.h"
#include "refcount.h"
#include "uistring.h"
#include <vector>

class IOObj;

namespace OD
{
class mExpGeo LineStyle
{
public:
    enum Type		{ None=0, Solid=1, Dash=2, Dot=3, DashDot=4,
			  DashDotDot=5 };
			LineStyle( Type t=Solid, int w=1,
				   const Color& c=Color::Black() )
			    : type_(t), width_(w), color_(c)	{}
    bool		operator==( const LineStyle& o ) const
			{ return type_==o.type_ && width_==o.width_
			      && color_==o.color_; }
    Type		type_;
    int			width_;
    Color		color_;
};
}


namespace Pick
{

class mExpGeo Location
{
public:
			Location()			{}
			Location( double x, double y, double z=0 )
			    : pos_(x,y,z)		{}
			Location( const Coord& c, double z=0 )
			    : pos_(c,z)			{}
			Location( const Coord3& c ) : pos_(c)	{}

    const Coord3&	pos() const		{ return pos_; }
    void		setPos( const Coord3& c ) { pos_ = c; }
    double		z() const		{ return pos_.z; }
    void		setZ( double z )	{ pos_.z = z; }
    bool		hasPos() const
			{ return !mIsUdf(pos_.x) && !mIsUdf(pos_.y); }
    const BufferString&	text() const		{ return text_; }
    void		setText( const char* t ) { text_ = t; }
    bool		operator==( const Location& o ) const
			{ return pos_ == o.pos_ && text_ == o.text_; }

protected:
    Coord3		pos_;
    BufferString	text_;
};


class mExpGeo Set : public RefCount::Referenced, public CallBacker
{
public:
			Set( const char* nm=nullptr );
			Set( const Set& );
    Set&		operator=(const Set&);

    struct Disp
    {
	enum Connection	{ None=0, Open=1, Close=2 };
	OD::Color	color_ = OD::Color::Red();
	OD::LineStyle	linestyle_;
	int		pixsize_ = 3;
	int		markertype_ = 0;
	Connection	connect_ = None;
    };

    const BufferString&	name() const		{ return name_; }
    void		setName( const char* nm ) { name_ = nm; }
    int			size() const		{ return int(locs_.size()); }
    bool		isEmpty() const		{ return locs_.empty(); }
    const Location&	get( int i ) const	{ return locs_[i]; }
    const Location&	operator[]( int i ) const { return locs_[i]; }
    Location&		get( int i )		{ return locs_[i]; }
    const std::vector<Location>& locations() const { return locs_; }
    // Raises locationAdded with the new index.
    void		add(const Location&);
    void		insert(int idx,const Location&);
    void		remove(int idx);
    void		setEmpty()		{ locs_.clear(); }
    void		setPos( int i, const Coord3& c )
			{ locs_[i].setPos( c ); }
    // Every location gets this Z.
    void		setZ(double z);

    // A polygon or polyline: from "Type" in pars_ when set, else from the
    // connection.
    bool		isPolygon() const;
    void		setIsPolygon(bool);

    Disp		disp_;
    void		setConnection( Disp::Connection c )
			{ disp_.connect_ = c; }
    Disp::Connection	connection() const	{ return disp_.connect_; }
    const OD::Color&	color() const		{ return disp_.color_; }
    void		setColor( const OD::Color& c ) { disp_.color_ = c; }
    const OD::LineStyle& lineStyle() const	{ return disp_.linestyle_; }
    void		setLineStyle( const OD::LineStyle& ls )
			{ disp_.linestyle_ = ls; }

    IOPar		pars_;
    CNotifier<Set,int>	locationAdded;
    CNotifier<Set,int>	locationRemoved;

    static const char*	sKeyType()	{ return "Type"; }
    static const char*	sKeyPolygon()	{ return "Polygon"; }
    static const char*	sKeyPickSet()	{ return "PickSet"; }

    void		fillPar(IOPar&) const;
    // False (and this set untouched) for a damaged description.
    bool		usePar(const IOPar&,uiString& err);

protected:
			~Set();
    BufferString	name_;
    std::vector<Location> locs_;
};


// The pick sets in use, by data-store key. Holds a reference to each.
class mExpGeo SetMgr : public CallBacker
{
public:
    static SetMgr&	getMgr(const char* nm=nullptr);

    struct ChangeData
    {
	Set*		set_ = nullptr;
	int		loc_ = -1;
    };

    int			size() const		{ return sets_.size(); }
    Set&		get( int i )		{ return *sets_[i]; }
    const Set&		get( int i ) const	{ return *sets_[i]; }
    const MultiID&	id( int i ) const	{ return ids_[i]; }
    int			indexOf(const MultiID&) const;
    int			indexOf(const Set&) const;
    int			indexOf(const char* nm) const;
    // Registers the set under the key; a set already under that key is
    // replaced in place (and released).
    void		set(const MultiID&,Set*);
    void		removeAll();
    void		remove(int);

    CNotifier<SetMgr,ChangeData> locationAdded;
    CNotifier<SetMgr,ChangeData> setAdded;
    CNotifier<SetMgr,ChangeData> setToBeRemoved;

			SetMgr();
			~SetMgr();
protected:
    ObjectSet<Set>	sets_;
    TypeSet<MultiID>	ids_;

    void		locAddedCB(CallBacker*);
    void		surveyChangedCB(CallBacker*);
};

} // namespace Pick


class mExpGeo PickSetTranslator
{ mODTextTranslationClass(PickSetTranslator)
public:
    // The failure text names the object and the file.
    static bool		retrieve(Pick::Set&,const IOObj*,uiString& err);
    // Also records "Type" in the entry.
    static bool		store(const Pick::Set&,const IOObj*,uiString& err);
};
