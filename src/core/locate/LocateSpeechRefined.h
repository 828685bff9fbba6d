// A speech locator that keeps the weak edges of words: it measures the noise
// floor of the recording itself and takes as speech whatever stands clearly
// above it, instead of a share of the loudest moment. The analysis gives it
// the recording's high-passed level (HighPassLevel.h) with its key clicks
// left out and, beside it, the same level with them; on a level curve alone
// it works the same, the clicks in it.
//
// On frames of 0.01 s:
//   1. the unrecorded tail (a run of identical values at the end, as left by a
//      recording stopped before its channel was full) is not searched;
//   2. the floor is the level of the quietest frames (those no louder than
//      the quietest 0.1 s), widened twice to the frames within 3 spreads of
//      it (a room's noise comes and goes, and its quietest 0.1 s is quieter
//      than its usual level): their mean and spread, the mean at least a
//      thousandth of the peak, the spread of a floor with frames silent to
//      the bit (under a hundredth of a sample step) at least 7 % of one step
//      (at 8 bits a quiet room toggles by one step);
//   3. speech frames stand clearly above the floor (8 spreads, and at least
//      40 %) and reach 5 % of the recording's peak, on a level without clicks
//      for 4 frames in a row (the room's own bumps do not); runs of them
//      closer than 0.2 s are joined (stop closures, short pauses, a short
//      final consonant after a pause);
//   4. runs at either end are dropped as bursts, and the edges are not
//      followed into them, when they stand out of the floor for at most 0.05 s
//      with their fringe (key clicks, pops), or sound (stand out by the
//      geometric mean of the edge level and the speech level) for at most 6
//      frames in all (a key press and its release) or for fewer than 6 frames
//      in a row at a fifth of the run's peak or more (a knock, the room's own
//      bumps, a click on such a bump: a word holds its sound longer); a
//      recording with no other run holds no speech;
//   5. the floor is measured again on the frames up to 0.2 s after the loud
//      part of the speech (at least 20 % of its peak), and steps 3 and 4
//      repeated with it, so that nothing later (a key click after the word)
//      changes the floor the edges are drawn from; the whole recording's
//      floor stays when those frames hold fewer than 10 quiet ones or read
//      more than 2 spreads louder (speech from 0 s whose weak end fills them);
//   6. the first and last run are followed outward, across gaps under 0.15 s
//      (0.08 s before the start: a breath; past 0.1 s only to a frame that
//      stands out twice as far, as a stop's release after its closure does
//      and the room's own bumps do not), while a frame and the 5 frames
//      around it differ from the floor by more than 2 spreads on average, and
//      by more than the room's own sound does away from the speech (the 95th
//      percentile of such 5-frame means 0.3 s or more from the runs and 0.1 s
//      from any loud frame, at most 3 times their median, taken on the frames
//      of step 5 when 20 such means are there, so that a key click after the
//      word does not raise it; else on the whole recording): averaging finds a
//      faint, long word end under the noise of single frames, and "differ"
//      counts a level under the floor too (speech that cancels part of a DC
//      level left in the recording);
//   7. a quieter word up to 0.7 s beyond either edge and short of a dropped
//      burst (one that never reaches the speech level) is joined when more
//      than 5 consecutive frames each stand above the floor by as much as
//      step 6 asks, longer than a burst can, and one of them reaches 5 % of
//      the speech's peak (a breath stays under it), and is followed outward
//      as in step 6; single frames are judged, since averaging smears a short
//      loud click over enough frames to pass; within 0.3 s after the end, on
//      a level without clicks, 5 such frames are enough (a lip or tongue
//      sound closing the word);
//   8. past the end so found, a long faint final consonant (a hiss after a
//      stop closure in heavy noise) is kept: the end moves to the centre of
//      the last window of 9 frames whose mean stands above the floor by more
//      than 4 spreads of such means, in the first stretch of such windows
//      centred within 0.15 s of it. That spread is measured on windows of 9
//      floor frames none touched by a key click (at least 10 of them among
//      the frames of step 5, or else 20 in the whole recording; with fewer
//      the step is skipped) and taken as at least a third of the single
//      frames' spread;
//   9. a key click ending within 0.08 s before the start found is taken as
//      the burst of a stop that opens the word, and the start moves to it;
//  10. the result is widened by 0.1 s before the start and 0.12 s after the
//      end.
// Over a floor silent to the bit, step 6 takes a frame that stands out by
// twice as much as speech alone, without the average (no noise lifts it: a
// stop's release after its closure). In digital silence (0.3 s silent to the
// bit: a noise gate, or a room far under one step), speech quiet enough for
// the sample steps to set the threshold of step 3 (5 % of its peak under it)
// is sought with a floor spread of 1.5 % of a step (not 7 %), from single
// frames, and a run there is a burst only when at most 5 frames of it and
// its fringe stand out: a word a step over the floor for 50 ms is speech.
// Speech may start at 0 s; nothing is left unsearched at the start.
#pragma once
#include "support/Range.h"

#include <vector>

class SOFTCHAN;
class SOFTCHANNELS;

// As LocateSpeech: writes range first (start 0.25 s, end at the curve's last
// element), then 1 with range = the speech, or 0 when the recording holds no
// speech (nothing but the floor and clicks) and the defaults stand.
// recordedSeconds, when not negative, is how much of the channel was
// recorded: the curve after it is not searched, in place of step 1 (which
// cannot tell an unrecorded rest read as 0 from recorded digital silence).
// quantum, when above 0, is the level of one sample step of the recording
// (a count): frames under a hundredth of it are silent to the bit, and the
// spread of a floor with such frames is taken as at least 7 % of it.
int LocateSpeechRefined(SOFTCHAN& curve, CRngFlt& range, float recordedSeconds = -1.0f,
                        float quantum = 0.0f);
// The same on levels of the analysis' own, one per 0.01 s of curve (as many
// as the curve has frames; otherwise the curve's are used): the curve gives
// the times.
int LocateSpeechRefined(SOFTCHAN& curve, const std::vector<float>& frames, CRngFlt& range,
                        float recordedSeconds, float quantum);
// The same on levels without key clicks (`clean`, HighPassLevel), with
// `frames` the levels with them: a click just before the start found is
// taken as the burst of a stop opening the word and kept.
int LocateSpeechRefined(SOFTCHAN& curve, const std::vector<float>& frames,
                        const std::vector<float>& clean, CRngFlt& range, float recordedSeconds,
                        float quantum);
// The same on channel chan of the list; a missing channel gives 0 with the
// range (0.25, 0.25).
int LocateSpeechRefined(const SOFTCHANNELS& channels, int chan, CRngFlt& range);
