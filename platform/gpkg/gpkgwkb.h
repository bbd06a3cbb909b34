/*
 * Builds two-dimensional geometries as bytes, and reads bytes back into a type and a bounding box.
 * The writer appends to one string and keeps stacks of offsets to the count fields still being
 * filled; a caller runs begin(), opens a geometry, opens rings inside a polygon, sends coordinates
 * and closes in reverse order. The reader moves one cursor forward through nested geometries that
 * all widen the same box, which is copied to WkbInfo once the whole geometry has parsed.
 */
#pragma once
// ISO well-known binary: a little-endian writer driven through a five-call
// geometry consumer, and a bounds-checked reader. Header only, so that the
// SQLite extension and the feature store share it without a link between them.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Gpkg
{

// wkbRing is not a WKB type: it marks a ring handed to the writer and never reaches the bytes,
// since rings have no header of their own.
enum WkbType { wkbPoint=1, wkbLineString=2, wkbPolygon=3, wkbMultiPoint=4,
	       wkbMultiLineString=5, wkbMultiPolygon=6,
	       wkbGeometryCollection=7, wkbRing=999 };

struct GeomHeader
{
    int		geomtype_	= wkbPoint;
    int		coordtype_	= 0;	// 0: X and Y only
    int		coordsize_	= 2;
};


/*!\brief Writes ISO WKB, 2D, little-endian. Every operation returns 0 on
  success; a failure leaves its reason in errMsg(). Counts are written as
  placeholders and patched when known, so callers need not count ahead. */

class WkbWriter
{
public:

    int		begin()
		{ buf_.clear(); counts_.clear(); ringcounts_.clear();
		  errmsg_.clear(); return 0; }
    int		end()			{ return 0; }

    int		beginGeometry( const GeomHeader& hdr )
		{
		    if ( hdr.coordtype_ != 0 || hdr.coordsize_ != 2 )
			return fail( "only 2D geometries are written" );
		    if ( hdr.geomtype_ == wkbRing )
		    {
			if ( ringcounts_.empty() )
			    return fail( "ring outside a polygon" );
			// The polygon's ring count grows as rings open, so a polygon without rings keeps its
			// 0.
			bumpCount( ringcounts_.back() );
			counts_.push_back( buf_.size() );
			putU32( 0 );
			return 0;
		    }
		    if ( hdr.geomtype_ < wkbPoint || hdr.geomtype_ > wkbPolygon )
			return fail( "unsupported geometry type" );
		    buf_.push_back( 1 );
		    putU32( (uint32_t)hdr.geomtype_ );
		    // In a fresh buffer a line string's count slot is at offset 5, after one order byte
		    // and four type bytes. A point has no count in WKB, so npos is pushed to keep
		    // endGeometry() balanced.
		    if ( hdr.geomtype_ == wkbLineString )
		    { counts_.push_back( buf_.size() ); putU32( 0 ); }
		    else if ( hdr.geomtype_ == wkbPolygon )
		    { ringcounts_.push_back( buf_.size() ); putU32( 0 ); }
		    else
			counts_.push_back( std::string::npos );
		    return 0;
		}

    // Drops the offset of the innermost open item. The bytes need no change here, because
    // beginGeometry() and coordinates() patch the counts as they go.
    int		endGeometry( const GeomHeader& hdr )
		{
		    if ( hdr.geomtype_ == wkbPolygon )
		    {
			if ( ringcounts_.empty() )
			    return fail( "unbalanced polygon" );
			ringcounts_.pop_back();
			return 0;
		    }
		    if ( counts_.empty() )
			return fail( "unbalanced geometry" );
		    counts_.pop_back();
		    return 0;
		}

    // Repeated calls for one line string or ring add up their counts. skip is the number of
    // doubles to pass over after a position: with skip 1 the stride is 3, so the second position
    // starts at coords[3].
    int		coordinates( const GeomHeader& hdr, size_t npoints,
			     const double* coords, int skip )
		{
		    if ( counts_.empty() )
			return fail( "coordinates outside a geometry" );
		    const size_t cntpos = counts_.back();
		    if ( cntpos == std::string::npos && npoints != 1 )
			return fail( "a point takes exactly one position" );
		    const size_t stride = (size_t)hdr.coordsize_ + (size_t)skip;
		    for ( size_t ipt=0; ipt<npoints; ipt++ )
		    {
			putF64( coords[ipt*stride] );
			putF64( coords[ipt*stride+1] );
		    }
		    if ( cntpos != std::string::npos )
		    {
			// Added in 64 bits so that the limit test can see an overflow: 4294967290 plus 10
			// would wrap to 4 in 32 bits.
			const uint64_t cnt = getU32( cntpos ) + (uint64_t)npoints;
			if ( cnt > std::numeric_limits<uint32_t>::max() )
			    return fail( "too many points" );
			setU32( cntpos, (uint32_t)cnt );
		    }
		    return 0;
		}

    const std::string&	bytes() const		{ return buf_; }
    const std::string&	errMsg() const		{ return errmsg_; }

private:

    int		fail( const char* msg )		{ errmsg_ = msg; return 1; }
    // Shifting instead of copying memory gives little-endian output on a host of either byte
    // order.
    void	putU32( uint32_t v )
		{ for ( int i=0; i<4; i++ ) buf_.push_back( (char)((v>>(8*i))&0xff) ); }
    void	putF64( double d )
		{ uint64_t v; std::memcpy( &v, &d, 8 );
		  for ( int i=0; i<8; i++ ) buf_.push_back( (char)((v>>(8*i))&0xff) ); }
    uint32_t	getU32( size_t pos ) const
		{ uint32_t v = 0;
		  // The cast through unsigned char matters where char is signed: a byte of 0xFF would
		  // otherwise widen to 0xFFFFFFFF and spoil the higher bytes.
		  for ( int i=0; i<4; i++ )
		      v |= (uint32_t)(unsigned char)buf_[pos+i] << (8*i);
		  return v; }
    void	setU32( size_t pos, uint32_t v )
		{ for ( int i=0; i<4; i++ ) buf_[pos+i] = (char)((v>>(8*i))&0xff); }
    void	bumpCount( size_t pos )		{ setU32( pos, getU32(pos)+1 ); }

    std::string		buf_;
    std::vector<size_t>	counts_;	// point-count slots, npos for a point
    // Ring-count slots of open polygons. Offsets stay valid when buf_ reallocates, which pointers
    // would not.
    std::vector<size_t>	ringcounts_;
    std::string		errmsg_;
};


/*!\brief Result of reading one WKB geometry. */

struct WkbInfo
{
    int		type_		= 0;	// base type 1..7
    bool	hasz_		= false;
    bool	hasm_		= false;
    bool	empty_		= true;	// no finite position anywhere
    // Meaningful only when empty_ is false; otherwise they stay 0.
    double	minx_		= 0, maxx_ = 0, miny_ = 0, maxy_ = 0;
    // read() accepts bytes after the geometry, so a caller that forbids them must compare this
    // with the input length.
    size_t	size_		= 0;	// bytes used
};


/*!\brief Bounds-checked WKB reader. Strict mode accepts only 2D points,
  line strings and polygons (and their multi forms); lenient mode also reads
  Z/M/ZM in the ISO and the extended (high-bit) dialects, for bounds of
  geometries written by other programs. */

class WkbReader
{
public:
		// Keeps the pointer without copying, so the data must outlive the reader.
		WkbReader( const unsigned char* data, size_t len, bool strict )
		    : data_(data), len_(len), strict_(strict)	{}

    bool	read( WkbInfo& info )
		{
		    info = WkbInfo();
		    pos_ = 0;
		    havebounds_ = false;
		    if ( !readGeom(info,0,0) )
			return false;
		    info.size_ = pos_;
		    info.empty_ = !havebounds_;
		    if ( havebounds_ )
		    { info.minx_ = minx_; info.maxx_ = maxx_;
		      info.miny_ = miny_; info.maxy_ = maxy_; }
		    return true;
		}

    const std::string&	errMsg() const		{ return errmsg_; }

private:

    bool	fail( const char* msg )		{ errmsg_ = msg; return false; }

    bool	readU32( bool le, uint32_t& v )
		{
		    // pos_ never passes len_, so the subtraction cannot wrap, whereas pos_ + 4 could.
		    if ( len_ - pos_ < 4 )
			return fail( "truncated geometry" );
		    const unsigned char* p = data_ + pos_;
		    v = le ? (uint32_t)p[0] | (uint32_t)p[1]<<8
			   | (uint32_t)p[2]<<16 | (uint32_t)p[3]<<24
			   : (uint32_t)p[3] | (uint32_t)p[2]<<8
			   | (uint32_t)p[1]<<16 | (uint32_t)p[0]<<24;
		    pos_ += 4;
		    return true;
		}

    // Does no bounds check: readPoints() checks the whole run of positions before calling it.
    double	f64At( size_t pos, bool le ) const
		{
		    uint64_t v = 0;
		    for ( int i=0; i<8; i++ )
		    {
			const int shift = le ? 8*i : 8*(7-i);
			v |= (uint64_t)data_[pos+i] << shift;
		    }
		    double d; std::memcpy( &d, &v, 8 );
		    return d;
		}

    bool	readPoints( bool le, uint64_t npts, int ndims )
		{
		    const uint64_t ptsize = 8ULL * (uint64_t)ndims;
		    // Dividing avoids an overflowing product. With 40 bytes left and two dimensions, 40 /
		    // 16 allows 2 points, so a count of 3 fails.
		    if ( npts > (len_-pos_) / ptsize )
			return fail( "point count exceeds the data" );
		    for ( uint64_t ipt=0; ipt<npts; ipt++ )
		    {
			const double x = f64At( pos_, le );
			const double y = f64At( pos_+8, le );
			// Steps over Z and M too, which follow x and y and do not affect the bounds.
			pos_ += (size_t)ptsize;
			// WKB writes an empty point as NaN coordinates, so such a position must not touch the
			// box.
			if ( std::isnan(x) || std::isnan(y) )
			    continue;
			// The first position seeds the box; starting from zeros would stretch it to the
			// origin.
			if ( !havebounds_ )
			{ minx_ = maxx_ = x; miny_ = maxy_ = y; havebounds_ = true; }
			else
			{
			    if ( x < minx_ ) minx_ = x;
			    if ( x > maxx_ ) maxx_ = x;
			    if ( y < miny_ ) miny_ = y;
			    if ( y > maxy_ ) maxy_ = y;
			}
		    }
		    return true;
		}

    bool	readGeom( WkbInfo& info, int depth, int wantedtype )
		{
		    // Bounds the recursion, since nested collections cost as little as 9 bytes a level.
		    if ( depth > 32 )
			return fail( "geometry nested too deeply" );
		    if ( pos_ >= len_ )
			return fail( "truncated geometry" );
		    // Read anew for each geometry, so a member may differ in byte order from its parent.
		    const unsigned char order = data_[pos_++];
		    if ( order > 1 )
			return fail( "invalid byte order" );
		    const bool le = order == 1;
		    uint32_t rawtype;
		    if ( !readU32(le,rawtype) )
			return false;

		    bool hasz = false, hasm = false;
		    uint32_t type = rawtype;
		    if ( type & 0xE0000000u )
		    {   // extended dialect: flags in the high bits
			hasz = type & 0x80000000u;
			hasm = type & 0x40000000u;
			type &= 0x0FFFFFFFu;
			// With this flag four SRID bytes follow the type, which the code below would misread
			// as a count or coordinate.
			if ( rawtype & 0x20000000u )
			    return fail( "embedded SRID not allowed" );
		    }
		    else if ( type >= 1000 && type < 4000 )
		    {
			// For example 3001 gives dim 3 and type 1, a point with Z and M.
			const uint32_t dim = type / 1000;
			hasz = dim == 1 || dim == 3;
			hasm = dim == 2 || dim == 3;
			type %= 1000;
		    }
		    if ( type < 1 || type > 7 )
			return fail( "unsupported geometry type" );
		    if ( strict_ && (hasz || hasm) )
			return fail( "Z or M coordinates not supported" );
		    if ( wantedtype && (int)type != wantedtype )
			return fail( "wrong member type in multi geometry" );
		    if ( depth == 0 )
		    { info.type_ = (int)type; info.hasz_ = hasz; info.hasm_ = hasm; }

		    const int ndims = 2 + (hasz?1:0) + (hasm?1:0);
		    uint32_t cnt;
		    switch ( type )
		    {
			case wkbPoint:
			    return readPoints( le, 1, ndims );
			case wkbLineString:
			    return readU32(le,cnt) && readPoints( le, cnt, ndims );
			case wkbPolygon:
			{
			    if ( !readU32(le,cnt) )
				return false;
			    // A ring takes at least its four-byte count, so a larger number cannot fit and is
			    // refused before the loop.
			    if ( cnt > (len_-pos_) / 4 )
				return fail( "ring count exceeds the data" );
			    for ( uint32_t ir=0; ir<cnt; ir++ )
			    {
				uint32_t npts;
				if ( !readU32(le,npts) || !readPoints(le,npts,ndims) )
				    return false;
			    }
			    return true;
			}
			default:
			{
			    if ( !readU32(le,cnt) )
				return false;
			    // The smallest member has 9 bytes: order, type and a zero count.
			    if ( cnt > (len_-pos_) / 9 )
				return fail( "member count exceeds the data" );
			    // Types 4, 5 and 6 hold members of type 1, 2 and 3; 0 lets a collection hold any
			    // type.
			    const int membertype = type==wkbGeometryCollection
						 ? 0 : (int)type - 3;
			    for ( uint32_t im=0; im<cnt; im++ )
			    {
				if ( !readGeom(info,depth+1,membertype) )
				    return false;
			    }
			    return true;
			}
		    }
		}

    const unsigned char* data_;
    size_t		len_;
    bool		strict_;
    size_t		pos_		= 0;
    bool		havebounds_	= false;
    double		minx_ = 0, maxx_ = 0, miny_ = 0, maxy_ = 0;
    std::string		errmsg_;
};

} // namespace Gpkg
