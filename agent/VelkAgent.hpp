#pragma once
// The one header a host includes: the agent's public interface and the platform types it takes.

#include <velk/agent/Manager.hpp>
#include <velk/agent/MimeType.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/NotificationCenter.hpp>
#include <velk/base/ProcessInfo.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/Value.hpp>
#include <velk/capture/DocumentPicker.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/media/AudioOutput.hpp>
#include <velk/screens/ThanksAnimations.hpp>
#include <velk/survey/SurveyViewConfiguration.hpp>
#include <velk/ui/Application.hpp>
#include <velk/ui/Event.hpp>
#include <velk/ui/PickingService.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/Touch.hpp>
#include <velk/ui/ViewController.hpp>
#include <velk/ui/Window.hpp>
