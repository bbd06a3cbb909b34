#pragma once
// Coordinate reference systems: a small table of known systems (no PROJ).

#include "geommod.h"
#include "bufstring.h"

namespace Coords
{
class mExpGeo AuthorityCode
{
public:
			AuthorityCode( const char* auth="", const char* code="" )
			    : auth_(auth), code_(code)	{}
    const BufferString&	authority() const	{ return auth_; }
    const BufferString&	code() const		{ return code_; }
    BufferString	toString() const
			{ return BufferString( auth_.buf(), ":", code_.buf() ); }
protected:
    BufferString	auth_, code_;
};

class mExpGeo Projection
{
public:
			Projection( const AuthorityCode& ac, const char* nm,
				    const char* wkt, bool feet )
			    : authcode_(ac), name_(nm), wkt_(wkt), feet_(feet) {}
    const BufferString&	name() const		{ return name_; }
    const AuthorityCode& authCode() const	{ return authcode_; }
    // OGC WKT 1 definition (as GeoPackage srs definitions hold it).
    const BufferString&	wkt() const		{ return wkt_; }
    bool		isFeet() const		{ return feet_; }
protected:
    AuthorityCode	authcode_;
    BufferString	name_;
    BufferString	wkt_;
    bool		feet_;
};

class mExpGeo CoordSystem
{
public:
    virtual		~CoordSystem()		{}
    virtual bool	isProjection() const	= 0;
    virtual BufferString summary() const	= 0;
    virtual bool	isGeographic() const	{ return false; }
    virtual const Projection* getProjection() const { return nullptr; }
};

// A projected system, or a geographic one when the projection says so.
class mExpGeo ProjectionBasedSystem : public CoordSystem
{
public:
			ProjectionBasedSystem( const Projection* p,
					       bool geographic=false )
			    : proj_(p), geographic_(geographic)	{}
    bool		isProjection() const override { return !geographic_; }
    bool		isGeographic() const override { return geographic_; }
    BufferString	summary() const override
			{ return proj_ ? proj_->authCode().toString().add(" ")
					.add(proj_->name()) : BufferString(); }
    const Projection*	getProjection() const override { return proj_; }
protected:
    const Projection*	proj_;
    bool		geographic_;
};

// The known systems, by authority and code ("EPSG", "32631").
mGlobal(Geo) const CoordSystem* getCoordSystem(const char* auth,const char* code);
// All known "AUTH:CODE" keys.
mGlobal(Geo) BufferString knownCoordSystems();
}
