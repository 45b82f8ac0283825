#pragma once

// Every catalog text, in the order of the language tables: the one list that the catalog's
// accessors (S), its table (CatalogTexts) and the tests' key list are made from. A new text is
// one line here plus its text in each language file (app_localizations_<code>.cpp); a table
// that leaves a key out does not compile. Each entry says how its text is read:
//   PLAIN(key)            key(): the text as it stands
//   COUNTED(key)          key(int n): the plural form for n, with "{n}" filled
//   GENERAL(key)          key(): the form for a general count ("5 days"); key(qint64 count):
//                         the form for that count, the number left to the caller
//   NUMBER(key, a)        key(int a): "{a}" filled with the number
//   NUMBERS(key, a, b)    key(int a, int b): "{a}" and "{b}" filled
//   NAMED(key, a)         key(const QString& a): "{a}" filled with the text
// A text with plural forms writes each after its category: "[one]{n} day[other]{n} days".
#define QB_CATALOG(PLAIN, COUNTED, GENERAL, NUMBER, NUMBERS, NAMED)                                \
    PLAIN(settings)                                                                                \
    PLAIN(focusDuration)                                                                           \
    PLAIN(breakDuration)                                                                           \
    PLAIN(longBreakDuration)                                                                       \
    PLAIN(longBreakInterval)                                                                       \
    PLAIN(dailyGoal)                                                                               \
    PLAIN(dailyGoalTimes)                                                                          \
    PLAIN(autoStartBreaks)                                                                         \
    PLAIN(autoStartFocus)                                                                          \
    PLAIN(startFocusWhenBack)                                                                      \
    PLAIN(theme)                                                                                   \
    PLAIN(language)                                                                                \
    PLAIN(chooseTheme)                                                                             \
    PLAIN(chooseLanguage)                                                                          \
    PLAIN(set)                                                                                     \
    COUNTED(nMin)                                                                                  \
    COUNTED(nSessions)                                                                             \
    COUNTED(nTimes)                                                                                \
    NUMBER(customRange, max)                                                                       \
    NUMBER(customMinRange, max)                                                                    \
    PLAIN(selectCategory)                                                                          \
    PLAIN(categoryLongPressHint)                                                                   \
    PLAIN(newCategory)                                                                             \
    PLAIN(categoryNameHint)                                                                        \
    PLAIN(add)                                                                                     \
    PLAIN(cancel)                                                                                  \
    PLAIN(remove)                                                                                  \
    PLAIN(removeCategoryConfirm)                                                                   \
    PLAIN(categoryStudy)                                                                           \
    PLAIN(categoryWork)                                                                            \
    PLAIN(categoryExercise)                                                                        \
    PLAIN(categoryReading)                                                                         \
    PLAIN(categoryCoding)                                                                          \
    PLAIN(categoryCreative)                                                                        \
    PLAIN(breakTime)                                                                               \
    /* the label after a count: dayStreak() for a general count */                                 \
    GENERAL(dayStreak)                                                                             \
    PLAIN(keyboardHints)                                                                           \
    PLAIN(selectDisplay)                                                                           \
    PLAIN(primaryDisplay)                                                                          \
    NUMBER(displayN, n)                                                                            \
    NUMBERS(displayResolution, width, height)                                                      \
    PLAIN(statistics)                                                                              \
    PLAIN(today)                                                                                   \
    PLAIN(thisWeek)                                                                                \
    PLAIN(allTime)                                                                                 \
    PLAIN(todayLabel)                                                                              \
    PLAIN(allTimeLabel)                                                                            \
    PLAIN(focusTime)                                                                               \
    PLAIN(total)                                                                                   \
    PLAIN(streak)                                                                                  \
    GENERAL(days)                                                                                  \
    GENERAL(times)                                                                                 \
    PLAIN(byCategory)                                                                              \
    PLAIN(noCategoryData)                                                                          \
    /* the statistics sheet's ranges beside the week; pastYear in sentence case */                 \
    PLAIN(rangeWeek)                                                                               \
    PLAIN(rangeMonth)                                                                              \
    PLAIN(rangeYear)                                                                               \
    PLAIN(previousMonth)                                                                           \
    PLAIN(nextMonth)                                                                               \
    PLAIN(activeDays)                                                                              \
    PLAIN(pastYear)                                                                                \
    PLAIN(longestStreak)                                                                           \
    PLAIN(bestDay)                                                                                 \
    PLAIN(timePerCategory)                                                                         \
    PLAIN(monAbbr)                                                                                 \
    PLAIN(tueAbbr)                                                                                 \
    PLAIN(wedAbbr)                                                                                 \
    PLAIN(thuAbbr)                                                                                 \
    PLAIN(friAbbr)                                                                                 \
    PLAIN(satAbbr)                                                                                 \
    PLAIN(sunAbbr)                                                                                 \
    NUMBER(durationM, minutes)                                                                     \
    NUMBERS(durationHM, hours, minutes)                                                            \
    PLAIN(achievements)                                                                            \
    PLAIN(achievementUnlocked)                                                                     \
    /* whether an achievement is unlocked, as a screen reader says it after the description */     \
    PLAIN(achievementStateUnlocked)                                                                \
    PLAIN(achievementStateLocked)                                                                  \
    PLAIN(achieveFirstSteps)                                                                       \
    PLAIN(achieveFirstStepsDesc)                                                                   \
    PLAIN(achieveOnFire)                                                                           \
    PLAIN(achieveOnFireDesc)                                                                       \
    PLAIN(achieveUnstoppable)                                                                      \
    PLAIN(achieveUnstoppableDesc)                                                                  \
    PLAIN(achieveLegend)                                                                           \
    PLAIN(achieveLegendDesc)                                                                       \
    PLAIN(achieveFocused)                                                                          \
    PLAIN(achieveFocusedDesc)                                                                      \
    PLAIN(achieveDedicated)                                                                        \
    PLAIN(achieveDedicatedDesc)                                                                    \
    PLAIN(achieveMaster)                                                                           \
    PLAIN(achieveMasterDesc)                                                                       \
    PLAIN(achieveGoalCrusher)                                                                      \
    PLAIN(achieveGoalCrusherDesc)                                                                  \
    PLAIN(achieveEarlyBird)                                                                        \
    PLAIN(achieveEarlyBirdDesc)                                                                    \
    PLAIN(themeMidnight)                                                                           \
    PLAIN(themeOcean)                                                                              \
    PLAIN(themeForest)                                                                             \
    PLAIN(themeSunset)                                                                             \
    PLAIN(themeLavender)                                                                           \
    PLAIN(themeRose)                                                                               \
    PLAIN(themeCoffee)                                                                             \
    PLAIN(themeArctic)                                                                             \
    PLAIN(themeNeon)                                                                               \
    PLAIN(themeCherry)                                                                             \
    PLAIN(themeBlackWhite)                                                                         \
    PLAIN(rateTitle)                                                                               \
    PLAIN(rateMessage)                                                                             \
    PLAIN(rateNow)                                                                                 \
    PLAIN(rateLater)                                                                               \
    PLAIN(rateNever)                                                                               \
    PLAIN(updateAvailable)                                                                         \
    PLAIN(updateMessage)                                                                           \
    PLAIN(updateNow)                                                                               \
    /* the preference file could not be read: this run keeps its changes in memory only */         \
    PLAIN(changesNotSaved)                                                                         \
    /* screen-reader names of the window's caption buttons */                                      \
    PLAIN(windowMinimize)                                                                          \
    PLAIN(windowMaximize)                                                                          \
    PLAIN(windowRestore)                                                                           \
    PLAIN(windowClose)                                                                             \
    PLAIN(soundOff)                                                                                \
    PLAIN(addSound)                                                                                \
    PLAIN(volume)                                                                                  \
    /* the tray indicator's menu and tooltip, and the desktop notification at a session's end */   \
    PLAIN(trayStart)                                                                               \
    PLAIN(trayPause)                                                                               \
    PLAIN(trayReset)                                                                               \
    PLAIN(traySkipBreak)                                                                           \
    COUNTED(moreMinutes)                                                                           \
    PLAIN(trayShow)                                                                                \
    PLAIN(trayQuit)                                                                                \
    PLAIN(trayKeepRunning)                                                                         \
    PLAIN(trayNotify)                                                                              \
    PLAIN(silenceWhileFocusing)                                                                    \
    PLAIN(breakScreenHoldEscape)                                                                   \
    PLAIN(breakScreen)                                                                             \
    PLAIN(breakScreenOff)                                                                          \
    PLAIN(breakScreenGentle)                                                                       \
    PLAIN(breakScreenFirm)                                                                         \
    PLAIN(trayFocus)                                                                               \
    PLAIN(trayBreak)                                                                               \
    PLAIN(trayPaused)                                                                              \
    PLAIN(noticeFocusDone)                                                                         \
    PLAIN(noticeBreakDone)                                                                         \
    COUNTED(noticeNextBreak)                                                                       \
    COUNTED(noticeNextLongBreak)                                                                   \
    COUNTED(noticeNextFocus)                                                                       \
    PLAIN(noticeAsleep)                                                                            \
    PLAIN(noticeStartBreak)                                                                        \
    PLAIN(noticeStartFocus)                                                                        \
    /* time away from a running focus session */                                                   \
    PLAIN(awayAfter)                                                                               \
    PLAIN(awayOff)                                                                                 \
    COUNTED(awayForMinutes)                                                                        \
    PLAIN(awayMessage)                                                                             \
    PLAIN(awayKeep)                                                                                \
    PLAIN(awayDiscard)                                                                             \
    PLAIN(awayPauseNow)                                                                            \
    PLAIN(dismiss)                                                                                 \
    NAMED(changesNotSavedBecause, reason)                                                          \
    NAMED(soundNotPlayable, name)                                                                  \
    NAMED(soundFileMissing, name)
