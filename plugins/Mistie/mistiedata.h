#pragma once
// The table of ties: one row per crossing of two 2D lines or per overlap of a
// 2D line with 3D data, with the Z, phase and amplitude differences of line B
// relative to line A measured there and a quality (0: measured nothing).

#include "mistiemod.h"
#include "bufstringset.h"
#include "coord.h"
#include "typeset.h"
#include <string>
#include <unordered_map>

class MistieCorrectionData;

class mExpMistie MistieData
{
public:
			MistieData();
			MistieData(const MistieData&);
    MistieData&		operator=(const MistieData&);
			~MistieData();

    int			size() const		{ return lineA_.size(); }
    bool		validIdx( int idx ) const
			{ return idx>=0 && idx<size(); }
    void		erase();

    // Zdiff 0, phase 0, amplitude 1, quality 1, no replace.
    bool		add(const char* lineA,int trcA,const char* lineB,
			    int trcB,const Coord& pos);
    // A tie with the same names and trace numbers, in either orientation,
    // is kept (false) or, with replace, gets the new values turned into its
    // own orientation (true). Otherwise appended (true).
    bool		add(const char* lineA,int trcA,const char* lineB,
			    int trcB,const Coord& pos,float zdiff,
			    float phasediff,float ampdiff,float quality,
			    bool replace);
    // Every tie of the other table, without the duplicate test.
    void		add(const MistieData&);

    bool		get(int idx,BufferString& lineA,int& trcA,
			    BufferString& lineB,int& trcB,Coord& pos,
			    float& zdiff,float& phasediff,float& ampdiff,
			    float& quality) const;
    bool		get(int idx,BufferString& lineA,int& trcA,
			    BufferString& lineB,int& trcB) const;
    bool		get(int idx,BufferString& lineA,BufferString& lineB,
			    float& zdiff,float& phasediff,float& ampdiff) const;
    bool		getLines(int idx,BufferString& lineA,
				 BufferString& lineB) const;
    const BufferString&	lineA( int idx ) const	{ return lineA_.get(idx); }
    const BufferString&	lineB( int idx ) const	{ return lineB_.get(idx); }
    int			trcA( int idx ) const	{ return trcA_[idx]; }
    int			trcB( int idx ) const	{ return trcB_[idx]; }

    // idx must be valid.
    float		getZMistie( int idx ) const	{ return zdiff_[idx]; }
    float		getPhaseMistie( int idx ) const	{ return phasediff_[idx]; }
    float		getAmpMistie( int idx ) const	{ return ampdiff_[idx]; }
    float		getQuality( int idx ) const	{ return quality_[idx]; }
    Coord		getPos( int idx ) const		{ return pos_[idx]; }

    bool		set(int idx,float zdiff,float phasediff,float ampdiff,
			    float quality);
    bool		set(int idx,const char* lineA,int trcA,
			    const char* lineB,int trcB,const Coord& pos,
			    float zdiff,float phasediff,float ampdiff,
			    float quality);
    bool		setPhaseMistie(int idx,float phasediff);

    // lineA then lineB of every tie, each name once, in tie order.
    void		getAllLines(BufferStringSet&) const;

    // Residuals after the corrections; the stored value when either line
    // has no correction entry. idx must be valid.
    float		getZMistieWith(const MistieCorrectionData&,int idx) const;
    float		getPhaseMistieWith(const MistieCorrectionData&,
					   int idx) const;
    float		getAmpMistieWith(const MistieCorrectionData&,
					 int idx) const;
    // True only when both lines have an entry (the residuals were made).
    bool		getWith(const MistieCorrectionData&,int idx,float& z,
				float& phase,float& amp) const;

    // Tab-separated text; names with a tab or line break are refused.
    bool		write(const char* fnm) const;
    // Without merge the table is emptied first. A damaged row ends the read
    // with false; the rows before it stay.
    bool		read(const char* fnm,bool merge,bool replace);
    const BufferString&	errMsg() const		{ return errmsg_; }

    static const char*	defDirStr()		{ return "Misc"; }
    static const char*	extStr()		{ return "mistie"; }
    static const char*	filtStr()		{ return "*.mistie"; }

protected:
    BufferStringSet	lineA_;
    TypeSet<int>	trcA_;
    BufferStringSet	lineB_;
    TypeSet<int>	trcB_;
    TypeSet<Coord>	pos_;
    TypeSet<float>	zdiff_;
    TypeSet<float>	phasediff_;
    TypeSet<float>	ampdiff_;
    TypeSet<float>	quality_;
    mutable BufferString errmsg_;

    // Orientation-free key of a tie -> its first index; keeps the duplicate
    // test linear in the table size.
    std::unordered_map<std::string,int> index_;
    bool		indexdirty_ = false;

    static std::string	tieKey(const char*,int,const char*,int);
    int			findTie(const char*,int,const char*,int);
    void		rebuildIndex();
    void		append(const char*,int,const char*,int,const Coord&,
			       float,float,float,float);
};
