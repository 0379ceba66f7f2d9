# Read by ctest after the tests are discovered. These tests kill a writer process while it saves,
# round after round, and wait for its files to reach the disk: among thirty others syncing
# theirs, a round could outwait its generous ceiling (seen once in several full runs, where
# alone the test takes under a second). They run alone.
set_tests_properties(
    SettingsStore.AProgramKilledWhileSavingOnANearlyFullDiskNeverLeavesAWorseStore
    SettingsFile.AProgramKilledWhileSavingAHighScoreLeavesTheTableReadable
    AnswerHistory.AnswersStoredByAWriterKilledAtRandomMomentsAllSurvive
    PROPERTIES RUN_SERIAL TRUE)
