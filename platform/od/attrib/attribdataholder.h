#pragma once
// The samples of one position: z0_ is the absolute index of the first sample
// on the reference grid (Z = (z0_ + i) * refstep); one series per output or
// component, null for those not computed.

#include "attribmod.h"
#include "typeset.h"
#include "valseries.h"

namespace Attrib
{

class mExpAttrib DataHolder
{
public:
			DataHolder(int z0,int nrsamples);
			~DataHolder();
			DataHolder(const DataHolder&) = delete;
    DataHolder&		operator=(const DataHolder&) = delete;

    // A new series filled with the undefined value (or a null entry).
    ValueSeries<float>*	add(bool addnull=false);
    // A series reading nrsamples_ values kept elsewhere, in place (a null
    // array: a null entry). A holder has either kind only.
    ValueSeries<float>*	addView(const float*);
    // Points a view series at other samples.
    void		setView(int series,const float*);
    bool		isView() const		{ return isview_; }
    int			nrSeries() const	{ return data_.size(); }
    ValueSeries<float>*	series( int idx ) const
			{ return data_.validIdx(idx)
			       ? const_cast<ValueSeries<float>*>(data_[idx])
			       : nullptr; }
    bool		isEmpty() const		{ return data_.isEmpty(); }
    bool		dataPresent( int samplenr ) const
			{ return samplenr>=z0_ && samplenr<z0_+nrsamples_; }

    // Inline and non-virtual: the attributes' inner loops use them.
    float		value( int series, int idx ) const
			{
			    const float* arr = unsigned(series)
					< unsigned(arrs_.size())
				? arrs_[series] : nullptr;
			    return arr && unsigned(idx) < unsigned(nrsamples_)
				 ? arr[idx] : mUdf(float);
			}

    int			z0_;
    int			nrsamples_;
    float		extrazfromsamppos_ = 0;
    ObjectSet<ValueSeries<float>> data_;

    // Contiguous storage of each series (null for null entries).
    const TypeSet<float*>& arrays() const	{ return arrs_; }

protected:
    TypeSet<float*>	arrs_;
    bool		isview_ = false;
    const ValueSeries<float>* series_( int i ) const
			{ return i>=0 && i<data_.size() ? data_[i] : nullptr; }
};

} // namespace Attrib
