/*
 * Keeps the corrections in four parallel arrays in which one index stands for one data set, and
 * moves them to and from a parameter file. Lookups by name go through getIndex, which widens a
 * request for "3D", while changes by name go through exactIndex and so touch only an entry of that
 * very name. New names enter through append, so the arrays keep equal lengths. When write, read or
 * checkZShifts returns false, the reason is in errmsg_.
 */
#include "mistiecorrectiondata.h"

#include "errmsg.h"
#include "file.h"
#include "iopar.h"
#include "numtext.h"
#include <cmath>

MistieCorrectionData::MistieCorrectionData()
{}


MistieCorrectionData::MistieCorrectionData( const MistieCorrectionData& oth )
{
    *this = oth;
}


MistieCorrectionData& MistieCorrectionData::operator=(
					const MistieCorrectionData& oth )
{
    if ( this == &oth )
	return *this;

    names_ = oth.names_;
    zcor_ = oth.zcor_;
    phasecor_ = oth.phasecor_;
    ampcor_ = oth.ampcor_;
    nriters_ = oth.nriters_;
    // A message tells of a call on the other object, so it does not travel with the values.
    errmsg_.setEmpty();
    return *this;
}


MistieCorrectionData::~MistieCorrectionData()
{
    erase();
}


// Only the entries go: nriters_ and errmsg_ keep their values.
void MistieCorrectionData::erase()
{
    names_.erase();
    zcor_.erase();
    phasecor_.erase();
    ampcor_.erase();
}


static bool is3DName( const BufferString& nm )
{
    // A 2D line called "3D-TIE-01" is not 3D data
    return nm == "3D" || nm.startsWith( "3D_" );
}


int MistieCorrectionData::exactIndex( const char* nm ) const
{
    return names_.indexOf( nm );
}


int MistieCorrectionData::getIndex( const char* nm ) const
{
    if ( !nm )
	return -1;

    // With the entries "L1", "3D_a" and "3D_b", asking for "3D" gives 1, the first match in table
    // order, while "3D_b" gives 2 through the exact match below.
    if ( BufferString(nm) == "3D" )
    {
	for ( int idx=0; idx<size(); idx++ )
	    if ( is3DName(names_.get(idx)) )
		return idx;
	return -1;
    }

    return exactIndex( nm );
}


bool MistieCorrectionData::get( const char* nm, float& z, float& ph,
				float& amp ) const
{
    // Set before the lookup, so a caller that ignores the return value applies a correction that
    // changes nothing.
    z = 0.f; ph = 0.f; amp = 1.f;
    const int idx = getIndex( nm );
    if ( idx < 0 )
	return false;

    z = zcor_[idx]; ph = phasecor_[idx]; amp = ampcor_[idx];
    return true;
}


float MistieCorrectionData::getZCor( int idx ) const
{
    return zcor_.validIdx(idx) ? zcor_[idx] : 0.f;
}


float MistieCorrectionData::getPhaseCor( int idx ) const
{
    return phasecor_.validIdx(idx) ? phasecor_[idx] : 0.f;
}


float MistieCorrectionData::getAmpCor( int idx ) const
{
    return ampcor_.validIdx(idx) ? ampcor_[idx] : 1.f;
}


BufferString MistieCorrectionData::getDataName( int idx ) const
{
    return names_.validIdx(idx) ? names_.get(idx) : BufferString();
}


void MistieCorrectionData::append( const char* nm, float z, float ph,
				   float amp )
{
    // All four must grow together: size() counts names_ only, and loops up to it index the other
    // arrays unchecked. A name already present is not looked for here, so callers test with
    // exactIndex first.
    names_.add( nm );
    zcor_.add( z );
    phasecor_.add( ph );
    ampcor_.add( amp );
}


void MistieCorrectionData::set( const char* nm, float z, float ph, float amp )
{
    // With getIndex, setting "3D" while only "3D_a" exists would overwrite "3D_a"; this way a
    // separate "3D" entry is appended.
    const int idx = exactIndex( nm );
    if ( idx < 0 )
	{ append( nm, z, ph, amp ); return; }

    zcor_[idx] = z; phasecor_[idx] = ph; ampcor_[idx] = amp;
}


void MistieCorrectionData::setZCor( const char* nm, float v )
{
    const int idx = exactIndex( nm );
    if ( idx < 0 )
	append( nm, v, 0.f, 1.f );
    else
	zcor_[idx] = v;
}


void MistieCorrectionData::setPhaseCor( const char* nm, float v )
{
    const int idx = exactIndex( nm );
    if ( idx < 0 )
	append( nm, 0.f, v, 1.f );
    else
	phasecor_[idx] = v;
}


void MistieCorrectionData::setAmpCor( const char* nm, float v )
{
    const int idx = exactIndex( nm );
    if ( idx < 0 )
	append( nm, 0.f, 0.f, v );
    else
	ampcor_[idx] = v;
}


void MistieCorrectionData::setZCor( int idx, float v )
{
    if ( zcor_.validIdx(idx) )
	zcor_[idx] = v;
}


void MistieCorrectionData::setPhaseCor( int idx, float v )
{
    if ( phasecor_.validIdx(idx) )
	phasecor_[idx] = v;
}


void MistieCorrectionData::setAmpCor( int idx, float v )
{
    if ( ampcor_.validIdx(idx) )
	ampcor_[idx] = v;
}


void MistieCorrectionData::setDataName( int idx, const char* nm )
{
    if ( names_.validIdx(idx) )
	names_.get( idx ) = nm;
}


bool MistieCorrectionData::write( const char* fnm ) const
{
    errmsg_.setEmpty();
    IOPar par;
    for ( int idx=0; idx<size(); idx++ )
    {
	// Tested while the parameters are still being gathered, so one bad value ends the call before
	// the file is touched.
	if ( !std::isfinite(zcor_[idx]) || !std::isfinite(phasecor_[idx])
	  || !std::isfinite(ampcor_[idx]) )
	{
	    (errmsg_ = "MistieCorrectionData::write - correction is not a "
		       "finite number for: ").add( names_.get(idx) );
	    ErrMsg( errmsg_ );
	    return false;
	}
	par.set( names_.get(idx), zcor_[idx], phasecor_[idx], ampcor_[idx] );
    }

    if ( !par.write(fnm,nullptr) )
    {
	(errmsg_ = "MistieCorrectionData::write - cannot write " ).add( fnm )
		.add( ": " ).add( par.errMsg() );
	ErrMsg( errmsg_ );
	return false;
    }
    return true;
}


// The file may come from a shared attribute definition: keep it small.
static const od_int64 cMaxCorrFileSize = 16 * 1024 * 1024;

bool MistieCorrectionData::read( const char* fnm )
{
    // Unlike write, this does not pass failures to ErrMsg; the caller has to fetch them with
    // errMsg().
    errmsg_.setEmpty();
    if ( !fnm || !File::isFile(fnm) )
    {
	(errmsg_ = "MistieCorrectionData::read - cannot open " ).add( fnm );
	return false;
    }
    // Tested before parsing, so an oversized file is not loaded. A file of exactly 16777216 bytes
    // still passes.
    if ( File::getFileSize(fnm) > cMaxCorrFileSize )
    {
	(errmsg_ = "MistieCorrectionData::read - file too large: " ).add(fnm);
	return false;
    }

    IOPar par;
    if ( !par.read(fnm,nullptr,false) )
    {
	(errmsg_ = "MistieCorrectionData::read - cannot read " ).add( fnm )
		.add( ": " ).add( par.errMsg() );
	return false;
    }

    // Read whole or not at all: a bad entry would otherwise pass for a
    // neutral correction of its line.
    const BufferString where( "MistieCorrectionData::read - '", fnm, "': " );
    // Rows collect here, so a failure halfway leaves this object's entries alone. The duplicate
    // test below also looks here, so it compares rows of the file with each other and not with
    // entries held before the call.
    MistieCorrectionData res;
    BufferStringSet parts;
    for ( int idx=0; idx<par.size(); idx++ )
    {
	const BufferString& key = par.getKey( idx );
	if ( key.isEmpty() )
	    continue;

	const BufferString entry( "entry '", key, "'" );
	parts.erase();
	IOPar::splitValue( par.getValue(idx), parts );
	float vals[3] = { 0.f, 0.f, 1.f };
	// The count comes first: with two parts the loop does not run, so parts.get() stays in range.
	bool ok = parts.size() == 3;
	for ( int iv=0; ok && iv<3; iv++ )
	    ok = OD::parseNum( parts.get(iv), vals[iv] )
	      && std::isfinite( vals[iv] );
	if ( !ok )
	    errmsg_ = BufferString( where, entry, " is not three finite "
		    "numbers (Z shift, phase rotation, amplitude scalar): '" )
		    .add( par.getValue(idx) ).add( "'" );
	else if ( !(vals[2] > 0.f) )
	    errmsg_ = BufferString( where, entry, ": the amplitude scalar " )
		    .add( parts.get(2) ).add( " is not above 0" );
	else
	{
	    // A repeated row is compared as parsed numbers. Rows 4, 0, 1 and 4, 0, 1 for one name are
	    // stored once; 4, 0, 1 and 5, 0, 1 fail the read.
	    const int previdx = res.exactIndex( key );
	    if ( previdx < 0 )
		{ res.append( key, vals[0], vals[1], vals[2] ); continue; }
	    if ( res.zcor_[previdx] == vals[0]
	      && res.phasecor_[previdx] == vals[1]
	      && res.ampcor_[previdx] == vals[2] )
		continue;
	    errmsg_ = BufferString( where, entry, " is given twice with "
		    "different values" );
	}
	// Accepted rows have left through continue, so errmsg_ is filled whenever this is reached.
	return false;
    }
    // Replaces the old entries instead of merging with them; a file without named entries leaves
    // the table empty. nriters_ stays, as reading is not a solve.
    names_ = res.names_;
    zcor_ = res.zcor_;
    phasecor_ = res.phasecor_;
    ampcor_ = res.ampcor_;
    return true;
}


bool MistieCorrectionData::checkZShifts( float maxabs, const char* fnm ) const
{
    for ( int idx=0; idx<size(); idx++ )
    {
	// The limit itself is refused: with maxabs 4000, a shift of -3999 passes and 4000 fails.
	// Written as "below, then continue" so that a NaN, for which the comparison is false, is
	// refused too.
	if ( std::fabs(zcor_[idx]) < maxabs )
	    continue;
	(errmsg_ = "MistieCorrectionData::checkZShifts - '").add( fnm )
	    .add( "': entry '" )
	    .add( names_.get(idx) ).add( "': the Z shift " ).add( zcor_[idx] )
	    .add( " is beyond the trace, which spans " ).add( maxabs );
	return false;
    }
    return true;
}
