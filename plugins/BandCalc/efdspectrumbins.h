#pragma once
// Binning of one mode's instantaneous frequency and amplitude into the
// spectrum attribute's frequency bins.

#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Attrib
{

/*!\brief Adds R(1,s) to S[j][s] for every sample s whose frequency R(0,s)
  lies in bin j: c-h <= f < h+c with c = (j+1) x step and h = step x 0.5, all
  in single precision. The lower edge belongs to the bin, the upper one does
  not, and a NaN frequency belongs to none. rows[j] is the row of bin j in S
  (nrsamples values per row), -1 for a bin that is not wanted.

  The bin is found from f/step directly; its two neighbours are tested with
  the same comparisons, so a frequency on a rounded edge lands exactly where
  testing every bin would put it. */

inline void addToFrequencyBins( const Eigen::Array2Xf& R, float step,
				const std::vector<int>& rows,
				std::vector<float>& S, int nrsamples )
{
    const int nrbins = int( rows.size() );
    if ( !(step > 0.f) || !std::isfinite(step) || nrbins < 1 )
	return;	// no bin has a non-empty range

    const float h = step * 0.5f;
    const int nrs = std::min<int>( nrsamples, int(R.cols()) );
    for ( int s=0; s<nrs; s++ )
    {
	const float f = R( 0, s );
	const double q = double(f) / double(step) - 1.;
	if ( !(q > -2.) || q > nrbins + 1. )
	    continue;	// NaN, or far outside every bin

	const int jmid = int( std::floor(q + 0.5) );
	for ( int j=jmid-1; j<=jmid+1; j++ )
	{
	    if ( j < 0 || j >= nrbins || rows[j] < 0 )
		continue;
	    const float c = float(j+1) * step;
	    if ( c - h <= f && f < h + c )
		S[size_t(rows[j])*nrsamples + s] += R( 1, s );
	}
    }
}

} // namespace Attrib
