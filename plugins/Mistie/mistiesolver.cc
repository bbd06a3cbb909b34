// The correction solver: damped Jacobi-type averaging of the tie residuals
// per line, with reference lines held neutral.

#include "mistiecorrectiondata.h"
#include "mistiedata.h"

#include "errmsg.h"
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

// Z and phase are solved by adding and subtracting, with 0 as neutral; amplitude is solved in
// ratios, with 1 as neutral.
enum Kind { ZKind, PhaseKind, AmpKind };

const char* kindName( Kind k )
{
    return k == ZKind ? "Z" : (k == PhaseKind ? "Phase" : "Amplitude");
}

struct UsableTie
{
    int		tie;
    int		ia;
    int		ib;
};


// Name look-ups made once per solve, so a solve stays linear in the number
// of ties.
class NameTable
{
public:
    // Fills the reference names alone, so isRef() works before build(); computeAmpCor relies on
    // that for its start scalar.
    NameTable( const BufferStringSet& reflines )
    {
	for ( const auto& nm : reflines )
	    refs_.insert( nm.stdStr() );
    }

    void build( const BufferStringSet& names )
    {
	exact_.clear();
	for ( int idx=0; idx<names.size(); idx++ )
	    exact_.emplace( names.get(idx).stdStr(), idx );
	first3d_ = -1;
	for ( int idx=0; idx<names.size(); idx++ )
	{
	    const BufferString& nm = names.get( idx );
	    if ( nm == "3D" || nm.startsWith("3D_") )
		{ first3d_ = idx; break; }
	}
    }

    int exactIndex( const BufferString& nm ) const
    {
	const auto it = exact_.find( nm.stdStr() );
	return it == exact_.end() ? -1 : it->second;
    }

    // Makes an appended name findable at once but leaves first3d_ as it was, hence the second
    // build() in startEntries.
    void addExact( const BufferString& nm, int idx )
    { exact_.emplace( nm.stdStr(), idx ); }

    // As MistieCorrectionData::getIndex
    int lookup( const BufferString& nm ) const
    { return nm == "3D" ? first3d_ : exactIndex( nm ); }

    bool isRef( const BufferString& nm ) const
    { return refs_.count( nm.stdStr() ) > 0; }

protected:
    std::unordered_map<std::string,int> exact_;
    std::unordered_set<std::string> refs_;
    int			first3d_ = -1;
};


// A quality of 0 is refused even with a minimum of 0, as are NaN and infinity.
bool usableQuality( float q, float minq )
{
    return std::isfinite(q) && q > 0.f && q >= minq;
}

} // namespace


// Shared by the three solvers; 'vals' is the correction list solved for.
struct MistieSolveRun
{
    Kind			kind_;
    const MistieData&		ties_;
    const BufferStringSet&	names_;
    // Refers to the same list as zcor_, phcor_ or ampcor_, so a step written here shows in the
    // next residual().
    TypeSet<float>&		vals_;
    TypeSet<float>&		zcor_;
    TypeSet<float>&		phcor_;
    TypeSet<float>&		ampcor_;
    NameTable&			table_;
    std::vector<UsableTie>	usable_;
    std::vector<float>		phcopy_;	// the phase solver's ties

    // What is left of a tie once both lines are corrected: a Z mistie of 10 with 4 on A and -6 on
    // B gives 10 - 4 - 6 = 0; an amplitude ratio of 2 with 2 on A and 1 on B gives 1.
    float residual( const UsableTie& ut ) const
    {
	const int t = ut.tie;
	if ( kind_ == ZKind )
	    return ties_.getZMistie(t) - zcor_[ut.ia] + zcor_[ut.ib];
	if ( kind_ == PhaseKind )
	    return phcopy_[t] - phcor_[ut.ia] + phcor_[ut.ib];
	return ties_.getAmpMistie(t) / ampcor_[ut.ia] * ampcor_[ut.ib];
    }

    float rms() const
    {
	float sum = 0.f;
	for ( const auto& ut : usable_ )
	{
	    float r = residual( ut );
	    if ( kind_ == AmpKind )
		r -= 1.f;
	    sum += r * r;
	}
	return std::sqrt( sum / float(usable_.size()) );
    }

    // Moves a phase tie by one turn when that brings its residual nearer to 0: 200 has up = 560
    // and um = 160, so it becomes -160. The change goes into phcopy_, as ties_ is const.
    void unwrap()
    {
	for ( const auto& ut : usable_ )
	{
	    const float u = residual( ut );
	    const float up = std::fabs( u + 360.f );
	    const float um = std::fabs( u - 360.f );
	    if ( std::fabs(u) > up || std::fabs(u) > um )
		phcopy_[ut.tie] += up < um ? 360.f : -360.f;
	}
    }

    // Every line of a tie gets an entry in vals_, started at startval(tie);
    // a new entry is appended with neutral other values.
    template <class StartFn, class AppendFn>
    void startEntries( StartFn startval, AppendFn append )
    {
	table_.build( names_ );
	for ( int t=0; t<ties_.size(); t++ )
	{
	    // A line in several ties ends up with the start value of the last one; ties below the
	    // minimum quality count here too.
	    const float v = startval( t );
	    for ( const BufferString* nm : { &ties_.lineA(t), &ties_.lineB(t) } )
	    {
		const int idx = table_.exactIndex( *nm );
		if ( idx >= 0 )
		    vals_[idx] = v;
		else
		{
		    // names_.size() is the index the new entry will get, so it has to be read before
		    // append() lengthens the list.
		    table_.addExact( *nm, names_.size() );
		    append( nm->buf(), kind_ == ZKind ? v : 0.f,
			    kind_ == PhaseKind ? v : 0.f,
			    kind_ == AmpKind ? v : 1.f );
		}
	    }
	}
	table_.build( names_ );
    }

    void collectUsable( float minq );

    // Needs startEntries() first. The steps of a round all come from the same residuals, so no
    // line sees another's new value halfway. Damping keeps two free lines from both making up the
    // whole mistie: for a single tie of 10, damping 0.5 puts A at 5 and B at -5 and leaves 0,
    // while damping 1 gives 10 and -10 and leaves -10.
    float solve( float minq, int maxiter, float damping, float minchange,
		 int& nriters )
    {
	if ( kind_ == PhaseKind )
	{
	    phcopy_.resize( ties_.size() );
	    for ( int t=0; t<ties_.size(); t++ )
		phcopy_[t] = ties_.getPhaseMistie( t );
	}
	collectUsable( minq );

	nriters = 0;
	const BufferString logpre( "Mistie ", kindName(kind_),
				   " Correction Calculation - " );
	// rms() divides by the number of usable ties, so an empty list has to leave here.
	if ( usable_.empty() )
	{
	    UsrMsg( BufferString(logpre,
			"no ties at or above the minimum quality") );
	    return 0.f;
	}

	const int nrentries = names_.size();
	std::vector<char> isref( nrentries );
	for ( int idx=0; idx<nrentries; idx++ )
	    isref[idx] = table_.isRef( names_.get(idx) );

	const float initial = rms();
	float prev = initial, cur = initial;
	std::vector<float> sums( nrentries );
	std::vector<int> counts( nrentries );
	while ( true )
	{
	    std::fill( sums.begin(), sums.end(), 0.f );
	    std::fill( counts.begin(), counts.end(), 0 );
	    for ( const auto& ut : usable_ )
	    {
		float x = residual( ut );
		// Logarithms let ratios average like shifts: 2 and 0.5 give 0.301 and -0.301, which
		// cancel.
		if ( kind_ == AmpKind )
		    x = std::log10( x );
		sums[ut.ia] += x; counts[ut.ia]++;
		sums[ut.ib] -= x; counts[ut.ib]++;
	    }

	    for ( int idx=0; idx<nrentries; idx++ )
	    {
		// Reference lines go back to neutral each round while their ties still drive the other
		// lines. Other entries without a usable tie keep the value they had on entry.
		if ( isref[idx] )
		    vals_[idx] = kind_ == AmpKind ? 1.f : 0.f;
		else if ( counts[idx] > 0 )
		{
		    const float step = damping * sums[idx] / float(counts[idx]);
		    if ( kind_ == AmpKind )
			vals_[idx] = float( vals_[idx] *
					    std::pow(10.0,double(step)) );
		    else
			vals_[idx] += step;
		}
	    }

	    cur = rms();
	    nriters++;
	    // cur was taken before this, so a turn moved here first shows in the next round's steps
	    // and RMS.
	    if ( kind_ == PhaseKind )
		unwrap();
	    // The test follows the round, so one round is run even with maxiter 0.
	    if ( std::fabs(prev-cur) <= minchange || nriters >= maxiter )
		break;
	    prev = cur;
	}

	UsrMsg( BufferString(logpre,"Initial RMS mistie: ",initial,
			     " Final RMS mistie: ",cur," Iterations: ",
			     nriters) );
	return cur;
    }
};


static bool valueUsable( Kind kind, const MistieData& ties, int t, float minq )
{
    if ( !usableQuality(ties.getQuality(t),minq) )
	return false;
    if ( kind == ZKind )
	return std::isfinite( ties.getZMistie(t) );
    if ( kind == PhaseKind )
	return std::isfinite( ties.getPhaseMistie(t) );
    const float amp = ties.getAmpMistie( t );
    return std::isfinite( amp ) && amp > 0.f;
}


// Without a usable tie nothing is touched: the entries keep their values.
static bool haveUsable( Kind kind, const MistieData& ties, float minq,
			int& nriters )
{
    for ( int t=0; t<ties.size(); t++ )
	if ( valueUsable(kind,ties,t,minq) )
	    return true;

    nriters = 0;
    UsrMsg( BufferString("Mistie ",kindName(kind)," Correction Calculation"
	    " - no ties at or above the minimum quality") );
    return false;
}


void MistieSolveRun::collectUsable( float minq )
{
    for ( int t=0; t<ties_.size(); t++ )
    {
	if ( !valueUsable(kind_,ties_,t,minq) )
	    continue;
	const int ia = table_.lookup( ties_.lineA(t) );
	const int ib = table_.lookup( ties_.lineB(t) );
	if ( ia >= 0 && ib >= 0 )
	    usable_.push_back( { t, ia, ib } );
    }
}


// Returns the remaining RMS mistie. A 0 with nriters_ at 0 means there was nothing to solve, as a
// solve counts at least one round.
float MistieCorrectionData::computeZCor( const MistieData& ties,
			const BufferStringSet& reflines, float minq,
			int maxiter, float damping, float minchange )
{
    if ( !haveUsable(ZKind,ties,minq,nriters_) )
	return 0.f;

    NameTable table( reflines );
    MistieSolveRun run { ZKind, ties, names_, zcor_, zcor_, phasecor_,
			 ampcor_, table, {}, {} };
    run.startEntries( []( int ) { return 0.f; },
		      [this]( auto... args ) { append( args... ); } );
    return run.solve( minq, maxiter, damping, minchange, nriters_ );
}


// The ties are unwrapped between rounds but the corrections are not, so a correction may end
// beyond 180 degrees.
float MistieCorrectionData::computePhaseCor( const MistieData& ties,
			const BufferStringSet& reflines, float minq,
			int maxiter, float damping, float minchange )
{
    if ( !haveUsable(PhaseKind,ties,minq,nriters_) )
	return 0.f;

    NameTable table( reflines );
    MistieSolveRun run { PhaseKind, ties, names_, phasecor_, zcor_,
			 phasecor_, ampcor_, table, {}, {} };
    run.startEntries( []( int ) { return 0.f; },
		      [this]( auto... args ) { append( args... ); } );
    return run.solve( minq, maxiter, damping, minchange, nriters_ );
}


float MistieCorrectionData::computeAmpCor( const MistieData& ties,
			const BufferStringSet& reflines, float minq,
			int maxiter, float damping, float minchange )
{
    if ( !haveUsable(AmpKind,ties,minq,nriters_) )
	return 0.f;

    NameTable table( reflines );

    // Start scalar from the ties to the reference lines
    float sum = 0.f;
    int count = 0;
    for ( int t=0; t<ties.size(); t++ )
    {
	if ( !valueUsable(AmpKind,ties,t,minq) )
	    continue;
	const float amp = ties.getAmpMistie( t );
	if ( table.isRef(ties.lineA(t)) )
	    { sum += std::log10( amp ); count++; }
	else if ( table.isRef(ties.lineB(t)) )
	    { sum -= std::log10( amp ); count++; }
    }
    // The scalar that removes the log-average mistie to the references: one tie of ratio 2 with
    // the reference as A gives 10^-0.301 = 0.5, and 2 / 1 * 0.5 = 1. With the reference as B the
    // sign flips and the scalar is 2.
    const float startscalar = count > 0
		? float( std::pow(10.0,double(-sum/float(count))) ) : 1.f;

    MistieSolveRun run { AmpKind, ties, names_, ampcor_, zcor_, phasecor_,
			 ampcor_, table, {}, {} };
    auto startval = [&]( int t )
    {
	const bool anyref = table.isRef( ties.lineA(t) )
			 || table.isRef( ties.lineB(t) );
	return anyref ? 1.f : startscalar;
    };
    run.startEntries( startval,
		      [this]( auto... args ) { append( args... ); } );
    return run.solve( minq, maxiter, damping, minchange, nriters_ );
}
