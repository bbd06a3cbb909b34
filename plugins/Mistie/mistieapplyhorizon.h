#pragma once
// Tasks that write a Z-corrected copy of a horizon with the Z shifts of a
// correction file: per chosen 2D line by that line's shift, or a whole 3D
// horizon by the shift of the 3D data. The output is saved only after a
// successful run. A correction file that cannot be read or a Z shift beyond
// the survey's Z range fail the run, named in errMsg().

#include "mistiecorrectiondata.h"
#include "multiid.h"
#include "paralleltask.h"
#include "posinfo.h"
#include "threadlock.h"
#include "typeset.h"

template <class T> class Array2D;
namespace EM { class Horizon2D; class Horizon3D; }

class mExpMistie MistieApplyToHorizon2D : public ParallelTask
{ mODTextTranslationClass(MistieApplyToHorizon2D)
public:
			MistieApplyToHorizon2D(const MultiID& input,
				const MultiID& output,
				const TypeSet<Pos::GeomID>& lines,
				const BufferString& corrfile);
			~MistieApplyToHorizon2D();

    uiString		uiMessage() const override
			{ return tr("Applying mistie corrections"); }
    uiString		uiNrDoneText() const override
			{ return tr("Lines done"); }
    od_int64		nrIterations() const override
			{ return lines_.size(); }
    const BufferString&	errMsg() const		{ return errmsg_; }
    // The output goes into this file, not into its data-store entry: the
    // caller puts it in place.
    void		setOutputFile( const char* fnm ) { outfnm_ = fnm; }

protected:
    bool		doPrepare(int) override;
    bool		doWork(od_int64,od_int64,int) override;
    bool		doFinish(bool) override;

    BufferString		corrfile_;
    MultiID			inkey_, outkey_;
    const TypeSet<Pos::GeomID>&	lines_;
    MistieCorrectionData	corrs_;
    bool			corrsok_ = false;
    Threads::Lock		lock_;
    EM::Horizon2D*		inhor_ = nullptr;
    EM::Horizon2D*		outhor_ = nullptr;
    BufferString		outfnm_;
    BufferString		errmsg_;
    void			release();
    void			setError(const char*);
};


class mExpMistie MistieApplyToHorizon3D : public ParallelTask
{ mODTextTranslationClass(MistieApplyToHorizon3D)
public:
			MistieApplyToHorizon3D(const MultiID& input,
				const MultiID& output,
				const BufferString& corrfile);
			~MistieApplyToHorizon3D();

    uiString		uiMessage() const override
			{ return tr("Applying mistie corrections"); }
    uiString		uiNrDoneText() const override
			{ return tr("Locations done"); }
    od_int64		nrIterations() const override	{ return nrpos_; }
    const BufferString&	errMsg() const		{ return errmsg_; }
    void		setOutputFile( const char* fnm ) { outfnm_ = fnm; }

protected:
    bool		doPrepare(int) override;
    bool		doWork(od_int64,od_int64,int) override;
    bool		doFinish(bool) override;

    BufferString	corrfile_;
    MultiID		inkey_, outkey_;
    MistieCorrectionData corrs_;
    EM::Horizon3D*	inhor_ = nullptr;
    EM::Horizon3D*	outhor_ = nullptr;
    Array2D<float>*	arr_ = nullptr;
    od_int64		nrpos_ = 0;
    float		shift_ = 0.f;
    BufferString	outfnm_;
    BufferString	errmsg_;
    void		release();
};
