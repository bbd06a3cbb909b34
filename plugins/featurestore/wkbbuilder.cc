/*
 * Encodes one geometry per object: the constructor begins the writer, a write method feeds it, and
 * result() ends it and hands out the bytes. check() turns the writer's return codes into a bool
 * and keeps the failure text in errmsg_. Once that is set, the write methods refuse and result()
 * is empty, so a polygon failing at a later ring yields nothing.
 */
#include "wkbbuilder.h"

#include <cmath>


WkbBuilder::WkbBuilder()
{
    check( writer_.begin() );
}


WkbBuilder::~WkbBuilder()
{
    writer_.end();
}


bool WkbBuilder::check( int rc )
{
    if ( rc == 0 )
	return true;
    // The fallback text matters: an empty errmsg_ counts as success everywhere else.
    errmsg_ = writer_.errMsg().empty() ? std::string("WKB writer failed.")
				       : writer_.errMsg();
    return false;
}


bool WkbBuilder::writeCoords( const std::vector<double>& coords, int geomtype )
{
    if ( coords.size() % 2 )
    {
	errmsg_ = "odd coords array size.";
	return false;
    }

    Gpkg::GeomHeader hdr;
    hdr.geomtype_ = geomtype;
    return check( writer_.beginGeometry(hdr) )
	&& check( writer_.coordinates(hdr,coords.size()/2,coords.data(),0) )
	&& check( writer_.endGeometry(hdr) );
}


bool WkbBuilder::writePoint( double x, double y )
{
    if ( !errmsg_.empty() )
	return false;
    return writeCoords( { x, y }, Gpkg::wkbPoint );
}


bool WkbBuilder::writeLineString( const std::vector<double>& coords )
{
    if ( !errmsg_.empty() )
	return false;
    return writeCoords( coords, Gpkg::wkbLineString );
}


bool WkbBuilder::writePolygon( const std::vector<std::vector<double>>& rings )
{
    if ( !errmsg_.empty() )
	return false;

    Gpkg::GeomHeader hdr;
    hdr.geomtype_ = Gpkg::wkbPolygon;
    if ( !check(writer_.beginGeometry(hdr)) )
	return false;

    for ( const auto& ring : rings )
    {
	if ( ring.size() % 2 )
	{
	    errmsg_ = "odd coords array size.";
	    return false;
	}
	// A ring without a first and last point cannot be closed; NaN
	// compares unequal, so it never passes for closed either.
	const size_t sz = ring.size();
	// The size test comes first because sz-2 would wrap around for an empty ring.
	if ( sz < 2 || !(ring[0] == ring[sz-2]) || !(ring[1] == ring[sz-1]) )
	{
	    errmsg_ = "encountered unclosed ring.";
	    return false;
	}
	if ( !writeCoords(ring,Gpkg::wkbRing) )
	    return false;
    }

    return check( writer_.endGeometry(hdr) );
}


std::string WkbBuilder::result()
{
    if ( !errmsg_.empty() || !check(writer_.end()) )
	return std::string();
    return writer_.bytes();
}
