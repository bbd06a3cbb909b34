/*
 * Keeps the table of ties as parallel arrays, one element per row in each, with a hash index that
 * finds a tie whichever of its lines comes first. Inserting a tie searches the index, then appends
 * a row or updates the found one in its stored orientation; merging a whole table skips that
 * search. Renaming a row marks the index as outdated, and the next search rebuilds it. The
 * residual getters apply corrections to copies of the stored values. Text written by write is
 * taken back by read, whose rows pass the same duplicate test.
 */
#include "mistiedata.h"
#include "mistiecorrectiondata.h"

#include "errmsg.h"
#include "file.h"
#include "numtext.h"
#include <cmath>
#include <vector>

MistieData::MistieData()
{}


MistieData::MistieData( const MistieData& oth )
{
    *this = oth;
}


MistieData& MistieData::operator=( const MistieData& oth )
{
    if ( this == &oth )
	return *this;

    lineA_ = oth.lineA_; trcA_ = oth.trcA_;
    lineB_ = oth.lineB_; trcB_ = oth.trcB_;
    pos_ = oth.pos_;
    zdiff_ = oth.zdiff_; phasediff_ = oth.phasediff_;
    ampdiff_ = oth.ampdiff_; quality_ = oth.quality_;
    // The index holds row numbers, so a copy of it fits the copied rows. The flag has to travel
    // with it, or an outdated index would count as current in the copy.
    index_ = oth.index_;
    indexdirty_ = oth.indexdirty_;
    errmsg_.setEmpty();
    return *this;
}


MistieData::~MistieData()
{
    erase();
}


void MistieData::erase()
{
    lineA_.erase(); trcA_.erase(); lineB_.erase(); trcB_.erase();
    pos_.erase(); zdiff_.erase(); phasediff_.erase(); ampdiff_.erase();
    quality_.erase();
    index_.clear();
    indexdirty_ = false;
}


// Sorts the two ends by name, then by trace number when the names are equal, so both orientations
// share one key. B 5 with A 7 and A 7 with B 5 both become 1:A:7:1:B:5. A null name counts as
// empty.
std::string MistieData::tieKey( const char* la, int ta, const char* lb,
				int tb )
{
    std::string a( la ? la : "" ), b( lb ? lb : "" );
    if ( b < a || (a == b && tb < ta) )
    {
	std::swap( a, b );
	std::swap( ta, tb );
    }
    // Lengths first, so no name content can fake a separator.
    std::string key = std::to_string( a.size() );
    key.append( 1, ':' ).append( a ).append( 1, ':' )
       .append( std::to_string(ta) ).append( 1, ':' )
       .append( std::to_string(b.size()) ).append( 1, ':' ).append( b )
       .append( 1, ':' ).append( std::to_string(tb) );
    return key;
}


// emplace leaves an existing key alone, so among rows with the same key the lowest index is the
// one found.
void MistieData::rebuildIndex()
{
    index_.clear();
    for ( int idx=0; idx<size(); idx++ )
	index_.emplace( tieKey(lineA_.get(idx),trcA_[idx],
			       lineB_.get(idx),trcB_[idx]), idx );
    indexdirty_ = false;
}


// Returns the row of the tie in either orientation, or -1. A pending rebuild happens here, so a
// series of renames costs one rebuild at the next search instead of one each.
int MistieData::findTie( const char* la, int ta, const char* lb, int tb )
{
    if ( indexdirty_ )
	rebuildIndex();
    const auto it = index_.find( tieKey(la,ta,lb,tb) );
    return it == index_.end() ? -1 : it->second;
}


void MistieData::append( const char* la, int ta, const char* lb, int tb,
			 const Coord& pos, float z, float ph, float amp,
			 float q )
{
    const int idx = size();
    lineA_.add( la ); trcA_.add( ta );
    lineB_.add( lb ); trcB_.add( tb );
    pos_.add( pos );
    zdiff_.add( z ); phasediff_.add( ph ); ampdiff_.add( amp );
    quality_.add( q );
    // An outdated index is left alone, since the coming rebuild picks up this row as well.
    // Otherwise a key that is already present keeps pointing to its earlier row.
    if ( !indexdirty_ )
	index_.emplace( tieKey(la,ta,lb,tb), idx );
}


bool MistieData::add( const char* la, int ta, const char* lb, int tb,
		      const Coord& pos )
{
    return add( la, ta, lb, tb, pos, 0.f, 0.f, 1.f, 1.f, false );
}


bool MistieData::add( const char* la, int ta, const char* lb, int tb,
		      const Coord& pos, float z, float ph, float amp,
		      float q, bool replace )
{
    const int idx = findTie( la, ta, lb, tb );
    if ( idx < 0 )
    {
	append( la, ta, lb, tb, pos, z, ph, amp, q );
	return true;
    }

    if ( !replace )
	return false;

    const bool sameorient = lineA_.get(idx) == la && trcA_[idx] == ta
			 && lineB_.get(idx) == lb && trcB_[idx] == tb;
    // Turning a tie round negates the differences and inverts the ratio: 4, 30 and 2 become -4,
    // -30 and 0.5.
    if ( !sameorient )
    {
	// Stored values read as B relative to A of the stored tie.
	z = -z;
	ph = -ph;
	// A ratio that is zero, negative or not finite has no usable inverse, so the tie becomes one
	// that measured nothing.
	if ( std::isfinite(amp) && amp > 0.f )
	    amp = 1.f / amp;
	else
	    { amp = 1.f; q = 0.f; }
    }

    zdiff_[idx] = z; phasediff_[idx] = ph; ampdiff_[idx] = amp;
    quality_[idx] = q;
    return true;
}


void MistieData::add( const MistieData& oth )
{
    if ( &oth == this )
    {
	// The loop below tests against a size that would grow with each append to the same table and
	// never end, so the rows come from a copy.
	const MistieData copy( oth );
	add( copy );
	return;
    }

    for ( int idx=0; idx<oth.size(); idx++ )
	append( oth.lineA_.get(idx), oth.trcA_[idx], oth.lineB_.get(idx),
		oth.trcB_[idx], oth.pos_[idx], oth.zdiff_[idx],
		oth.phasediff_[idx], oth.ampdiff_[idx], oth.quality_[idx] );
}


bool MistieData::get( int idx, BufferString& la, int& ta, BufferString& lb,
		      int& tb, Coord& pos, float& z, float& ph, float& amp,
		      float& q ) const
{
    if ( !validIdx(idx) )
	return false;

    la = lineA_.get( idx ); ta = trcA_[idx];
    lb = lineB_.get( idx ); tb = trcB_[idx];
    pos = pos_[idx];
    z = zdiff_[idx]; ph = phasediff_[idx]; amp = ampdiff_[idx];
    q = quality_[idx];
    return true;
}


bool MistieData::get( int idx, BufferString& la, int& ta, BufferString& lb,
		      int& tb ) const
{
    if ( !validIdx(idx) )
	return false;

    la = lineA_.get( idx ); ta = trcA_[idx];
    lb = lineB_.get( idx ); tb = trcB_[idx];
    return true;
}


bool MistieData::get( int idx, BufferString& la, BufferString& lb, float& z,
		      float& ph, float& amp ) const
{
    if ( !validIdx(idx) )
	return false;

    la = lineA_.get( idx ); lb = lineB_.get( idx );
    z = zdiff_[idx]; ph = phasediff_[idx]; amp = ampdiff_[idx];
    return true;
}


bool MistieData::getLines( int idx, BufferString& la, BufferString& lb ) const
{
    if ( !validIdx(idx) )
	return false;

    la = lineA_.get( idx ); lb = lineB_.get( idx );
    return true;
}


bool MistieData::set( int idx, float z, float ph, float amp, float q )
{
    if ( !validIdx(idx) )
	return false;

    zdiff_[idx] = z; phasediff_[idx] = ph; ampdiff_[idx] = amp;
    quality_[idx] = q;
    return true;
}


bool MistieData::set( int idx, const char* la, int ta, const char* lb,
		      int tb, const Coord& pos, float z, float ph, float amp,
		      float q )
{
    if ( !validIdx(idx) )
	return false;

    lineA_.get( idx ) = la; trcA_[idx] = ta;
    lineB_.get( idx ) = lb; trcB_[idx] = tb;
    pos_[idx] = pos;
    // The index still lists the row under its old key, so it must be rebuilt before the next
    // search.
    indexdirty_ = true;
    return set( idx, z, ph, amp, q );
}


bool MistieData::setPhaseMistie( int idx, float ph )
{
    if ( !validIdx(idx) )
	return false;

    phasediff_[idx] = ph;
    return true;
}


// Names already in the set are loaded first, so they stay and are not added again. The map serves
// as a set and saves a search through the names for each tie.
void MistieData::getAllLines( BufferStringSet& names ) const
{
    std::unordered_map<std::string,bool> present;
    for ( const auto& nm : names )
	present.emplace( nm.stdStr(), true );

    for ( int idx=0; idx<size(); idx++ )
    {
	for ( const BufferString* nm : { &lineA_.get(idx), &lineB_.get(idx) } )
	    if ( present.emplace(nm->stdStr(),true).second )
		names.add( *nm );
    }
}


// The stored values are filled in before the corrections are looked up, so false for a missing
// entry still leaves them in the outputs. False for an index out of range sets nothing.
bool MistieData::getWith( const MistieCorrectionData& cor, int idx, float& z,
			  float& ph, float& amp ) const
{
    if ( !validIdx(idx) )
	return false;

    z = zdiff_[idx]; ph = phasediff_[idx]; amp = ampdiff_[idx];
    const int ia = cor.getIndex( lineA_.get(idx) );
    const int ib = cor.getIndex( lineB_.get(idx) );
    if ( ia < 0 || ib < 0 )
	return false;

    // The stored difference is B relative to A, so A's correction comes off and B's goes on: 10
    // with corrections 4 for A and -6 for B leaves 0. Amplitude is a ratio, so 2 with scalars 2
    // and 1 leaves 1.
    z = z - cor.getZCor(ia) + cor.getZCor(ib);
    ph = ph - cor.getPhaseCor(ia) + cor.getPhaseCor(ib);
    amp = amp / cor.getAmpCor(ia) * cor.getAmpCor(ib);
    return true;
}


float MistieData::getZMistieWith( const MistieCorrectionData& cor,
				  int idx ) const
{
    float z, ph, amp;
    getWith( cor, idx, z, ph, amp );
    return z;
}


float MistieData::getPhaseMistieWith( const MistieCorrectionData& cor,
				      int idx ) const
{
    float z, ph, amp;
    getWith( cor, idx, z, ph, amp );
    return ph;
}


float MistieData::getAmpMistieWith( const MistieCorrectionData& cor,
				    int idx ) const
{
    float z, ph, amp;
    getWith( cor, idx, z, ph, amp );
    return amp;
}


static bool hasTabOrBreak( const BufferString& nm )
{
    return nm.contains('\t') || nm.contains('\n') || nm.contains('\r');
}


// The whole text is built in memory before the file is touched, so a refused name leaves the disk
// as it was.
bool MistieData::write( const char* fnm ) const
{
    errmsg_.setEmpty();
    BufferString txt( "\"LineA\"\t\"TrcA\"\t\"LineB\"\t\"TrcB\"\t\"X\"\t\"Y\"\t"
		      "\"Zdiff\"\t\"PhaseDiff\"\t\"AmpDiff\"\t\"Quality\"\n" );
    for ( int idx=0; idx<size(); idx++ )
    {
	for ( const BufferString* nm : { &lineA_.get(idx), &lineB_.get(idx) } )
	{
	    if ( hasTabOrBreak(*nm) )
	    {
		(errmsg_ = "MistieData::write - line name holds a tab or "
			     "line break: " ).add( *nm );
		ErrMsg( errmsg_ );
		return false;
	    }
	}

	// NaN or infinity never reaches a file: such a tie measured nothing
	float z = zdiff_[idx], ph = phasediff_[idx], amp = ampdiff_[idx],
	      q = quality_[idx];
	if ( !std::isfinite(z) || !std::isfinite(ph) || !std::isfinite(amp)
	  || !std::isfinite(q) )
	{
	    ErrMsg( BufferString("MistieData::write - tie is not finite, "
		"written as not measured: ",lineA_.get(idx)," ")
		.add(trcA_[idx]).add(" - ").add(lineB_.get(idx)).add(" ")
		.add(trcB_[idx]) );
	    // read stops at a number that is not finite, so one such tie would cut off the rows after
	    // it.
	    z = 0.f; ph = 0.f; amp = 1.f; q = 0.f;
	}
	Coord pos = pos_[idx];
	if ( !std::isfinite(pos.x) || !std::isfinite(pos.y) )
	    pos = Coord( 0., 0. );

	txt.add( lineA_.get(idx) ).addTab().add( trcA_[idx] ).addTab()
	   .add( lineB_.get(idx) ).addTab().add( trcB_[idx] ).addTab()
	   .add( pos.x ).addTab().add( pos.y ).addTab()
	   .add( z ).addTab().add( ph ).addTab()
	   .add( amp ).addTab().add( q ).addNewLine();
    }

    BufferString err;
    if ( !File::writeAtomic(fnm,txt,err) )
    {
	(errmsg_ = "MistieData::write - cannot write " ).add( fnm )
	       .add( ": " ).add( err );
	ErrMsg( errmsg_ );
	return false;
    }
    return true;
}


// Empty fields are kept so that columns hold their place: two tabs in a row give an empty part
// between them.
static void splitOn( const std::string& line, char sep,
		     std::vector<std::string>& parts )
{
    parts.clear();
    size_t start = 0;
    while ( true )
    {
	const size_t pos = line.find( sep, start );
	parts.push_back( line.substr(start,pos==std::string::npos
					    ? std::string::npos : pos-start) );
	if ( pos == std::string::npos )
	    break;
	start = pos + 1;
    }
}


// A run of blanks counts as one separator, so no part is empty. The cast is needed because
// std::isspace is undefined for negative char values.
static void splitWhite( const std::string& line,
			std::vector<std::string>& parts )
{
    parts.clear();
    size_t pos = 0;
    while ( pos < line.size() )
    {
	while ( pos < line.size() && std::isspace((unsigned char)line[pos]) )
	    pos++;
	if ( pos >= line.size() )
	    break;
	const size_t start = pos;
	while ( pos < line.size() && !std::isspace((unsigned char)line[pos]) )
	    pos++;
	parts.push_back( line.substr(start,pos-start) );
    }
}


template <class T>
static bool parseFinite( const std::string& txt, T& v )
{
    return OD::parseNum( txt.c_str(), v ) && std::isfinite( double(v) );
}


bool MistieData::read( const char* fnm, bool merge, bool replace )
{
    errmsg_.setEmpty();
    if ( !merge )
	erase();

    BufferString content;
    if ( !fnm || !File::isFile(fnm) || !File::getContent(fnm,content) )
    {
	(errmsg_ = "MistieData::read - cannot open " ).add( fnm );
	ErrMsg( errmsg_ );
	return false;
    }

    const std::string& all = content.stdStr();
    size_t linestart = all.find( '\n' );	// the header, whatever it holds
    int rownr = 1;
    std::vector<std::string> parts;
    // linestart rests on the line break before the next row. Content without a break has no rows
    // and reads as success; a break at the very end gives one empty row, which is skipped below.
    while ( linestart != std::string::npos && linestart+1 <= all.size() )
    {
	linestart++;
	const size_t lineend = all.find( '\n', linestart );
	std::string line = all.substr( linestart, lineend==std::string::npos
					? std::string::npos : lineend-linestart );
	linestart = lineend;
	rownr++;
	while ( !line.empty() && (line.back()=='\r' || line.back()=='\n') )
	    line.pop_back();

	splitOn( line, '\t', parts );
	if ( parts.size() < 10 )
	{
	    // Hand-made files separate by blanks
	    splitWhite( line, parts );
	    if ( parts.empty() )
		continue;
	}

	int ta = 0, tb = 0;
	double x = 0, y = 0;
	float z = 0, ph = 0, amp = 1, q = 0;
	const bool ok = parts.size() == 10
	    && OD::parseNum( parts[1].c_str(), ta )
	    && OD::parseNum( parts[3].c_str(), tb )
	    && parseFinite( parts[4], x ) && parseFinite( parts[5], y )
	    && parseFinite( parts[6], z ) && parseFinite( parts[7], ph )
	    && parseFinite( parts[8], amp ) && parseFinite( parts[9], q );
	if ( !ok )
	{
	    (errmsg_ = "MistieData::read - damaged row " ).add( rownr )
		   .add( " in " ).add( fnm );
	    ErrMsg( errmsg_ );
	    return false;
	}

	if ( parts[0].empty() )
	    continue;

	// Rows repeated within the file meet the same test as rows already in the table: with replace
	// the last one wins, without it the first.
	add( parts[0].c_str(), ta, parts[2].c_str(), tb, Coord(x,y), z, ph,
	     amp, q, replace );
    }

    return true;
}
