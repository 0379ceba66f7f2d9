# Read by ctest after the tests are discovered. These tests time the program against the real
# clock of SDL's disk driver, in milliseconds: they run alone, so a machine busy with every other
# test at once does not make the figures they check. The note played over the wrong-answer
# figure or the answer's chord with headphones must begin before it fades, a few hundred
# milliseconds; a tune played in time is placed to within 15 ms of the beat.
set_tests_properties(
    LatencyByEar.EachNoteOfAQuickLegatoLineIsJudgedWithin100MsOfItsOnset
    LatencyByEar.ListeningResumesWithin100MsOfEachSoundFallingUnderAudibility
    PlayingByEar.WithHeadphonesANoteIsJudgedWhileTheProgramStillSounds
    AnsweringByEar.ANoteBegunJustAfterTheChordFallsSilentIsJudgedWithin100MsOfItsOnset
    AnsweringByEar.WithHeadphonesANoteBegunDuringTheChordIsJudged
    InTime.ATunePlayedOnKeysIsJudgedForItsTimingAndSummedUp
    InTime.TheInputsDelayIsMeasuredFromNotesPlayedWithTheClicksAndTakenOff
    PROPERTIES RUN_SERIAL TRUE)
