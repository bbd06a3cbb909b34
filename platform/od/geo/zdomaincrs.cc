/*
 * Supplies the unit texts and shared objects of the Z domains, and a fixed table of coordinate
 * systems found by authority and code. The table is built on the first call of known(), after
 * which lookup and listing both walk it in the order of adding. Systems handed out stay owned by
 * the table, so callers must not delete them.
 */
#include "zdomain.h"
#include "crs.h"
#include <memory>
#include <vector>

// Time gives ms although Z is kept in seconds, matching userFactor(), which scales by 1000 for
// display.
const char* ZDomain::Def::unitStr( bool withparens ) const
{
    switch ( kind_ )
    {
	case Time:	 return withparens ? "(ms)" : "ms";
	case DepthMeter: return withparens ? "(m)" : "m";
	default:	 return withparens ? "(ft)" : "ft";
    }
}

const ZDomain::Def& ZDomain::Time()
{ static Def d( Def::Time ); return d; }
const ZDomain::Def& ZDomain::DepthMeter()
{ static Def d( Def::DepthMeter ); return d; }
const ZDomain::Def& ZDomain::DepthFeet()
{ static Def d( Def::DepthFeet ); return d; }

namespace
{
// The system is constructed with a bare pointer to the projection. Members are destroyed in
// reverse order, so with proj_ declared first the system goes before the projection it was given.
struct KnownSystem
{
    std::unique_ptr<Coords::Projection>			proj_;
    std::unique_ptr<Coords::ProjectionBasedSystem>	sys_;
};

const char* sWGS84Datum =
    "DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,"
    "AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],"
    "PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
    "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]]";

BufferString utmWKT( int zone, bool north )
{
    // Zone 31 north gives 32600 + 31 = 32631, the code under which known() registers it.
    const int code = (north ? 32600 : 32700) + zone;
    BufferString wkt( "PROJCS[\"WGS 84 / UTM zone ", zone, north ? "N" : "S" );
    // Zones are 6 degrees wide, so the central meridian of zone 31 is -183 + 186 = 3 degrees east.
    // The southern hemisphere gets a false northing of 10000000 metres, which keeps northings
    // positive below the equator.
    wkt.add( "\",GEOGCS[\"WGS 84\"," ).add( sWGS84Datum )
       .add( ",AUTHORITY[\"EPSG\",\"4326\"]],PROJECTION[\"Transverse_Mercator\"],"
	     "PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\"," )
       .add( -183 + 6*zone ).add( "],PARAMETER[\"scale_factor\",0.9996],"
	     "PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\"," )
       .add( north ? 0 : 10000000 ).add( "],UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],"
	     "AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH],AUTHORITY[\"EPSG\",\"" )
       .add( code ).add( "\"]]" );
    return wkt;
}

std::vector<KnownSystem>& known()
{
    static std::vector<KnownSystem> sys;
    // A filled table is returned as it is, so the systems are made once and earlier pointers stay
    // valid.
    if ( !sys.empty() ) return sys;
    auto add = [&]( const char* auth, const char* code, const char* nm,
		    const BufferString& wkt, bool feet, bool geographic )
    {
	KnownSystem ks;
	ks.proj_ = std::make_unique<Coords::Projection>(
		Coords::AuthorityCode(auth,code), nm, wkt.buf(), feet );
	ks.sys_ = std::make_unique<Coords::ProjectionBasedSystem>(
		ks.proj_.get(), geographic );
	// Moving is required because unique_ptr cannot be copied. When the vector grows, only the
	// owning pointers move; the projection and system stay at their addresses, so the pointer
	// between them holds.
	sys.push_back( std::move(ks) );
    };
    add( "EPSG", "32631", "WGS 84 / UTM zone 31N", utmWKT(31,true), false, false );
    add( "EPSG", "32632", "WGS 84 / UTM zone 32N", utmWKT(32,true), false, false );
    // The only entry flagged geographic: its coordinates are degrees, and its text has no
    // projection part.
    add( "EPSG", "4326", "WGS 84",
	 BufferString("GEOGCS[\"WGS 84\",",sWGS84Datum,
		      ",AUTHORITY[\"EPSG\",\"4326\"]]"), false, true );
    // Texas South Central, US survey feet.
    add( "EPSG", "2278", "NAD83 / Texas South Central (ftUS)",
	 BufferString("PROJCS[\"NAD83 / Texas South Central (ftUS)\","
	 "GEOGCS[\"NAD83\",DATUM[\"North_American_Datum_1983\",SPHEROID[\"GRS 1980\","
	 "6378137,298.257222101,AUTHORITY[\"EPSG\",\"7019\"]],AUTHORITY[\"EPSG\",\"6269\"]],"
	 "PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT[\"degree\","
	 "0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AUTHORITY[\"EPSG\",\"4269\"]],"
	 "PROJECTION[\"Lambert_Conformal_Conic_2SP\"],PARAMETER[\"latitude_of_origin\","
	 "27.8333333333333],PARAMETER[\"central_meridian\",-99],PARAMETER[\"standard_parallel_1\","
	 "30.2833333333333],PARAMETER[\"standard_parallel_2\",28.3833333333333],"
	 "PARAMETER[\"false_easting\",1968500],PARAMETER[\"false_northing\",13123333.333],"
	 "UNIT[\"US survey foot\",0.304800609601219,AUTHORITY[\"EPSG\",\"9003\"]],"
	 "AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH],AUTHORITY[\"EPSG\",\"2278\"]]"),
	 true, false );
    // A system from another authority, with a code that is no number.
    add( "ESRI", "LOCAL_A", "Local grid A",
	 BufferString("LOCAL_CS[\"Local grid A\",UNIT[\"metre\",1]]"), false, false );
    return sys;
}
}

// Both parts must match exactly. The code is compared as text, so "LOCAL_A" works as well as
// "4326"; an unknown pair gives null.
const Coords::CoordSystem* Coords::getCoordSystem( const char* auth,
						   const char* code )
{
    for ( const auto& ks : known() )
	if ( ks.proj_->authCode().authority() == auth
	  && ks.proj_->authCode().code() == code )
	    return ks.sys_.get();
    return nullptr;
}

BufferString Coords::knownCoordSystems()
{
    BufferString res;
    for ( const auto& ks : known() )
    {
	// The separator goes before every entry but the first, so the list has no trailing comma.
	if ( !res.isEmpty() ) res.add( ", " );
	res.add( ks.proj_->authCode().toString() );
    }
    return res;
}
