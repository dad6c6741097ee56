#pragma once
// The one header a host includes: the agent's public interface and the platform types it takes.

#include "agent/Manager.hpp"
#include "agent/MimeType.hpp"
#include "agent/VelkAgentManager.hpp"
#include "base/RunLoop.hpp"
#include "base/Value.hpp"
#include "gfx/Bundle.hpp"
#include "ui/Application.hpp"
#include "ui/Screen.hpp"
#include "ui/ViewController.hpp"
#include "ui/Window.hpp"
